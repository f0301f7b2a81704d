// The drafts in local storage, for a browser without IndexedDB. Each tab's copy of local storage
// lags the other tabs' writes, so two tabs changing one table would each write back a draft that
// lacks the other's last taps. So one tab holds a table's draft at a time: the tab that opened the
// table's screen last. The tab that held it hands its last text over on the tabs' channel, and
// until that comes the new holder changes nothing; a tab that opens hears which tables the others
// hold. The other tab says the table is open elsewhere and keeps nothing tapped there.
import { DRAFT_KEY_PREFIX } from "./waiterDraft";
import type { DraftStore } from "./draftStore";

/** How long a tab waits for the holder's hand-over before it takes the table anyway (the holder
 * closed or frozen without a word). */
export const HAND_OVER_WAIT_MS = 1_000;
const CHANNEL = "dafrel.waiter.holds";

/** A change refused because another tab of this phone holds the table's draft. */
export class HeldInOtherTab extends Error {
  constructor() {
    super("the table is held in another tab");
    this.name = "HeldInOtherTab";
  }
}

interface Claim {
  tab: string;
  at: number;
}

type HoldMessage =
  | { kind: "who" }
  | { kind: "claim"; table: number; tab: string; at: number }
  | { kind: "handed"; table: number; to: string; text: string | null }
  | { kind: "left"; tab: string; texts: [number, string | null][] };

const newer = (a: Claim, b: Claim | undefined) =>
  !b || a.at > b.at || (a.at === b.at && a.tab > b.tab);

function tabId(): string {
  const bytes = new Uint8Array(8);
  globalThis.crypto.getRandomValues(bytes);
  return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

export function storedDrafts(): Map<number, string> {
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

export function localDraftStore(): DraftStore {
  const me = tabId();
  const holders = new Map<number, Claim>();
  /** Texts handed over by the tab that held the table, fresher than this tab's local storage. */
  const handed = new Map<number, string | null>();
  const taking = new Map<number, { done: Promise<void>; end(): void }>();
  const hearers: ((tableNo: number | null) => void)[] = [];
  const heard = (tableNo: number | null) => hearers.forEach((hear) => hear(tableNo));
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(CHANNEL) : null;
  const post = (message: HoldMessage) => channel?.postMessage(message);
  const read = (tableNo: number) =>
    handed.has(tableNo)
      ? (handed.get(tableNo) ?? null)
      : localStorage.getItem(DRAFT_KEY_PREFIX + tableNo);

  function take(tableNo: number): Promise<void> {
    const before = holders.get(tableNo);
    const claim = { tab: me, at: Math.max(Date.now(), (before?.at ?? 0) + 1) };
    holders.set(tableNo, claim);
    post({ kind: "claim", table: tableNo, ...claim });
    // Held by no other tab: no text is on its way.
    if (!before || before.tab === me) return Promise.resolve();
    let end = () => undefined as void;
    const done = new Promise<void>((resolve) => (end = resolve));
    const timer = setTimeout(end, HAND_OVER_WAIT_MS);
    taking.set(tableNo, {
      done,
      end() {
        clearTimeout(timer);
        end();
      },
    });
    void done.then(() => taking.delete(tableNo));
    return done;
  }

  channel?.addEventListener("message", (event: MessageEvent<HoldMessage>) => {
    const message = event.data;
    if (message.kind === "who") {
      for (const [table, claim] of holders)
        if (claim.tab === me) post({ kind: "claim", table, ...claim });
    } else if (message.kind === "claim") {
      const claim = { tab: message.tab, at: message.at };
      const held = holders.get(message.table);
      if (!newer(claim, held)) return;
      holders.set(message.table, claim);
      if (held?.tab === me) {
        post({ kind: "handed", table: message.table, to: claim.tab, text: read(message.table) });
        taking.get(message.table)?.end();
      }
      heard(message.table);
    } else if (message.kind === "handed" && message.to === me) {
      handed.set(message.table, message.text);
      taking.get(message.table)?.end();
      heard(message.table);
    } else if (message.kind === "left") {
      for (const [tableNo, text] of message.texts) {
        if (holders.get(tableNo)?.tab !== message.tab) continue;
        holders.delete(tableNo);
        handed.set(tableNo, text);
        heard(tableNo);
      }
    }
  });
  post({ kind: "who" });
  // A tab closed hands its tables to whichever tab takes them next.
  window.addEventListener("pagehide", () => {
    const mine = [...holders].filter(([, claim]) => claim.tab === me).map(([tableNo]) => tableNo);
    if (mine.length > 0) post({ kind: "left", tab: me, texts: mine.map((no) => [no, read(no)]) });
  });

  return {
    async load() {
      const texts = storedDrafts();
      for (const [tableNo, text] of handed) {
        if (text === null) texts.delete(tableNo);
        else texts.set(tableNo, text);
      }
      return texts;
    },
    async change(tableNo, change) {
      if (!holders.has(tableNo)) await take(tableNo);
      else await taking.get(tableNo)?.done;
      if (holders.get(tableNo)?.tab !== me) throw new HeldInOtherTab();
      const key = DRAFT_KEY_PREFIX + tableNo;
      const text = change(read(tableNo));
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
      handed.delete(tableNo);
      return text;
    },
    listen(hear) {
      hearers.push(hear);
      window.addEventListener("storage", (event) => {
        if (event.key === null) return hear(null);
        if (!event.key.startsWith(DRAFT_KEY_PREFIX)) return;
        const tableNo = Number(event.key.slice(DRAFT_KEY_PREFIX.length));
        // The holder's text is fresher than a write of local storage that arrives late.
        if (holders.get(tableNo)?.tab !== me) handed.delete(tableNo);
        hear(tableNo);
      });
    },
    hold(tableNo) {
      void take(tableNo);
    },
    heldElsewhere(tableNo) {
      const claim = holders.get(tableNo);
      return claim !== undefined && claim.tab !== me;
    },
  };
}
