// Where the tables' drafts are kept on the phone. A phone may show the same table in two tabs, and
// each tab's copy of local storage lags the other's writes, so a draft read in one tab and written
// back would drop what the other tab had just added. An IndexedDB transaction is one read-change-
// write that the browser orders across tabs, and the other tabs hear of it on a channel. A browser
// without IndexedDB keeps the drafts in local storage, one tab holding a table at a time.
import { localDraftStore, storedDrafts } from "./localDraftStore";
import { DRAFT_KEY_PREFIX } from "./waiterDraft";

export interface DraftStore {
  /** Every stored draft's text by table. */
  load(): Promise<Map<number, string>>;
  /** Reads the table's text, changes it and writes it, as one step; rejects when the write fails. */
  change(tableNo: number, change: (text: string | null) => string | null): Promise<string | null>;
  /** `tableNo` changed in another tab; `null` when the whole store was lost and is back. */
  listen(heard: (tableNo: number | null) => void): void;
  /** The table's screen opened in this tab. */
  hold(tableNo: number): void;
  /** Another tab holds the table's draft: this one keeps no change of it. */
  heldElsewhere(tableNo: number): boolean;
}

/** A browser's storage that has not answered by then is taken as failed, as a full one is. */
export const STORAGE_ANSWERS_WITHIN_MS = 1_000;
const DB_NAME = "dafrel-waiter";
const DRAFTS = "drafts";
const CHANNEL = "dafrel.waiter.drafts";

function forgetStoredDrafts(texts: Map<number, string>): void {
  try {
    for (const tableNo of texts.keys()) localStorage.removeItem(DRAFT_KEY_PREFIX + tableNo);
  } catch {
    // They were copied; a copy left behind is read again only if the database is lost.
  }
}

const asError = (error: unknown) =>
  error instanceof Error ? error : new Error(String(error ?? "storage failed"));

/**
 * `work` within the time, else a failure; `giveUp` runs then, so work that answers later (an
 * open, a transaction) is undone rather than kept behind the failure.
 */
function withinTime<T>(
  work: (settle: { resolve(value: T): void; reject(error: unknown): void }) => void,
  giveUp: () => void,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let done = false;
    const timer = setTimeout(() => {
      if (done) return;
      done = true;
      giveUp();
      reject(new Error("the browser's storage did not answer"));
    }, STORAGE_ANSWERS_WITHIN_MS);
    const settle = (finish: () => void) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      finish();
    };
    work({
      resolve: (value) => settle(() => resolve(value)),
      reject: (error) => settle(() => reject(asError(error))),
    });
  });
}

function abortQuietly(tx: IDBTransaction): void {
  try {
    tx.abort();
  } catch {
    // Already finished: nothing is left to undo.
  }
}

/**
 * `remembered` gives what this page holds: a database that was wiped (the browser's storage
 * cleared) is made again with it, so what the page shows is not lost with the storage.
 */
export function indexedDraftStore(remembered: () => Map<number, string>): DraftStore {
  let opening: Promise<IDBDatabase> | null = null;
  const hearers: ((tableNo: number | null) => void)[] = [];
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(CHANNEL) : null;
  channel?.addEventListener("message", (event: MessageEvent) => {
    if (typeof event.data === "number") for (const heard of hearers) heard(event.data);
  });

  function open(): Promise<IDBDatabase> {
    if (opening) return opening;
    let made = false;
    let late = false;
    const giveUp = () => {
      late = true;
      opening = null;
    };
    opening = withinTime<IDBDatabase>(({ resolve, reject }) => {
      const request = indexedDB.open(DB_NAME, 1);
      request.onupgradeneeded = () => {
        made = true;
        const store = request.result.createObjectStore(DRAFTS);
        // Drafts the page still holds come back first; drafts kept in local storage by an
        // earlier version of the page come over for tables the page does not hold.
        const texts = new Map([...storedDrafts(), ...remembered()]);
        for (const [tableNo, text] of texts) store.put(text, tableNo);
      };
      request.onsuccess = () => {
        const db = request.result;
        if (late) return db.close();
        const lost = () => {
          opening = null;
          // Opened again at once, so the page's drafts are stored again before anything else.
          void open().then(
            () => hearers.forEach((heard) => heard(null)),
            () => undefined,
          );
        };
        db.onclose = lost;
        db.onversionchange = () => {
          db.close();
          lost();
        };
        if (made) forgetStoredDrafts(storedDrafts());
        resolve(db);
      };
      request.onerror = () => {
        opening = null;
        reject(request.error);
      };
      request.onblocked = () => undefined;
    }, giveUp);
    return opening;
  }

  return {
    async load() {
      const db = await open();
      let tx: IDBTransaction | null = null;
      return withinTime<Map<number, string>>(
        ({ resolve, reject }) => {
          const texts = new Map<number, string>();
          tx = db.transaction(DRAFTS, "readonly");
          const cursor = tx.objectStore(DRAFTS).openCursor();
          cursor.onsuccess = () => {
            const at = cursor.result;
            if (!at) return;
            if (typeof at.value === "string") texts.set(Number(at.key), at.value);
            at.continue();
          };
          const reading = tx;
          reading.oncomplete = () => resolve(texts);
          reading.onabort = () => reject(reading.error);
        },
        () => tx && abortQuietly(tx),
      );
    },
    async change(tableNo, change) {
      const db = await open();
      let writing: IDBTransaction | null = null;
      return withinTime<string | null>(
        ({ resolve, reject }) => {
          const tx = db.transaction(DRAFTS, "readwrite");
          writing = tx;
          const store = tx.objectStore(DRAFTS);
          const read = store.get(tableNo);
          let written: string | null = null;
          let failure: unknown = null;
          read.onsuccess = () => {
            try {
              written = change(typeof read.result === "string" ? read.result : null);
              if (written === null) store.delete(tableNo);
              else store.put(written, tableNo);
            } catch (error) {
              failure = error;
              tx.abort();
            }
          };
          tx.oncomplete = () => {
            channel?.postMessage(tableNo);
            resolve(written);
          };
          tx.onabort = () => reject(failure ?? tx.error);
        },
        () => writing && abortQuietly(writing),
      );
    },
    listen(heard) {
      hearers.push(heard);
    },
    // Every tab changes the same database in one step each: any tab may change any table.
    hold: () => undefined,
    heldElsewhere: () => false,
  };
}

export const draftStore = (remembered: () => Map<number, string>): DraftStore =>
  typeof indexedDB === "object" && indexedDB !== null
    ? indexedDraftStore(remembered)
    : localDraftStore();
