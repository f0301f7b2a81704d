// Where the tables' drafts are kept on the phone. A phone may show the same table in two tabs, and
// each tab's copy of local storage lags the other's writes, so a draft read in one tab and written
// back would drop what the other tab had just added. An IndexedDB transaction is one read-change-
// write that the browser orders across tabs, and the other tabs hear of it on a channel. A browser
// without IndexedDB keeps the drafts in local storage, one tab at a time.
import { DRAFT_KEY_PREFIX } from "./waiterDraft";

export interface DraftStore {
  /** Every stored draft's text by table. */
  load(): Promise<Map<number, string>>;
  /** Reads the table's text, changes it and writes it, as one step; rejects when the write fails. */
  change(tableNo: number, change: (text: string | null) => string | null): Promise<string | null>;
  /** `tableNo` changed in another tab; `null` when the whole store was lost and is back. */
  listen(heard: (tableNo: number | null) => void): void;
}

const DB_NAME = "dafrel-waiter";
const DRAFTS = "drafts";
const CHANNEL = "dafrel.waiter.drafts";

function storedDrafts(): Map<number, string> {
  const texts = new Map<number, string>();
  try {
    for (let index = 0; index < localStorage.length; index += 1) {
      const key = localStorage.key(index) ?? "";
      const tableNo = Number(key.slice(DRAFT_KEY_PREFIX.length));
      const text = key.startsWith(DRAFT_KEY_PREFIX) ? localStorage.getItem(key) : null;
      if (Number.isInteger(tableNo) && text !== null) texts.set(tableNo, text);
    }
  } catch {
    // Storage that cannot be read holds nothing to carry over.
  }
  return texts;
}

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
    opening = new Promise<IDBDatabase>((resolve, reject) => {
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
        reject(asError(request.error));
      };
      request.onblocked = () => undefined;
    });
    return opening;
  }

  return {
    async load() {
      const db = await open();
      return new Promise((resolve, reject) => {
        const texts = new Map<number, string>();
        const tx = db.transaction(DRAFTS, "readonly");
        const cursor = tx.objectStore(DRAFTS).openCursor();
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          if (typeof at.value === "string") texts.set(Number(at.key), at.value);
          at.continue();
        };
        tx.oncomplete = () => resolve(texts);
        tx.onabort = () => reject(asError(tx.error));
      });
    },
    async change(tableNo, change) {
      const db = await open();
      return new Promise((resolve, reject) => {
        const tx = db.transaction(DRAFTS, "readwrite");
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
        tx.onabort = () => reject(asError(failure ?? tx.error));
      });
    },
    listen(heard) {
      hearers.push(heard);
    },
  };
}

export function localDraftStore(): DraftStore {
  return {
    load: async () => storedDrafts(),
    async change(tableNo, change) {
      const key = DRAFT_KEY_PREFIX + tableNo;
      const text = change(localStorage.getItem(key));
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
      return text;
    },
    listen(heard) {
      window.addEventListener("storage", (event) => {
        if (event.key === null) return heard(null);
        if (event.key.startsWith(DRAFT_KEY_PREFIX))
          heard(Number(event.key.slice(DRAFT_KEY_PREFIX.length)));
      });
    },
  };
}

export const draftStore = (remembered: () => Map<number, string>): DraftStore =>
  typeof indexedDB === "object" && indexedDB !== null
    ? indexedDraftStore(remembered)
    : localDraftStore();
