// A table's round belongs to the table, not to the screen that shows it. The draft and the round
// held while it is out are stored on the phone, shared by every tab; whether a send is out, and
// how the last one failed, live here above the screens. Every change is one read-change-write of
// the stored draft, so a screen that was left, or a second tab, never writes back a draft it read
// before, and a table opened again while its send is out shows that send. The page keeps what it
// last read of every table, so storage the browser wiped is filled again from it.
import { readLanToken } from "../lan/lanToken";
import { LanError, tabletFetch } from "../lan/tabletFetch";
import { draftStore, type DraftStore } from "./draftStore";
import { HeldInOtherTab } from "./localDraftStore";
import {
  adoptPairing,
  afterSent,
  draftText,
  otherPairing,
  pairingMark,
  parseDraft,
  releaseRefused,
  roundBody,
  roundTooLarge,
  sendAnyway,
  startRound,
  type Draft,
  type OrderRef,
  type Round,
} from "./waiterDraft";
import type { SentRoundAnswer, TableOrder } from "./waiterTypes";

export const SEND_FAILED = "لم يصل الطلب";
export const TOO_LARGE =
  "الطلب أكبر من أن يُرسل مرة واحدة: قسّمه، احذف بعض الأصناف وأرسل الباقي، ثم أضفها وأرسلها";
export const EARLIER_PAIRING =
  "لم تصل هذه الأصناف إلى المطبخ: أُضيفت قبل أن يُربط هذا الجهاز من جديد";
export const NOT_KEPT = "لم يُحفظ التغيير على هذا الجهاز: ذاكرة المتصفح ممتلئة أو مغلقة";
export const SEND_NOT_KEPT =
  "لم يُرسل الطلب: تعذّر حفظه على هذا الجهاز (ذاكرة المتصفح ممتلئة أو مغلقة)";
export const HELD_ELSEWHERE =
  "هذه الطاولة مفتوحة في نافذة أخرى على هذا الجهاز، فلا يُحفظ ما تضيفه هنا. لتكمل هنا افتحها من جديد من «الطاولات»";

export interface TableRound {
  draft: Draft;
  /** A send of this table is out from this page. */
  sending: boolean;
  error: string;
  /** The last send failed, or a round is held without an answer: the next press re-sends it. */
  failed: boolean;
  /** Why the lines cannot go as they are; empty when they can. */
  stopped: string;
  /** The lines wait for the waiter's word: send them to the table as it is now, or drop them. */
  decide: boolean;
}

export type SendOutcome =
  | { kind: "sent"; tableNo: number; answer: SentRoundAnswer; draftLeft: boolean }
  | { kind: "unpaired" }
  | { kind: "failed" };

/**
 * The desk's checks of the round itself (table, lines, products, quantities, extras) run after it
 * looked the request id up, so only these refusals say that the id was never stored. Any other
 * answer (a phone paired again, the server giving up on a slow upload, an error) says nothing
 * about an earlier attempt whose reply was lost, so the round stays held as it is. The server
 * refuses a body too large to read before reading it.
 */
const ROUND_REFUSALS = new Set(["INVALID", "EMPTY_ORDER", "PRODUCT_NOT_FOUND"]);
/** The round is not for the guests at the table now: the waiter decides. */
const OTHER_GUESTS = new Set(["TABLE_CLOSED", "TABLE_CHANGED"]);
const refusal = (failure: unknown): { why: string } | null => {
  if (!(failure instanceof LanError)) return null;
  if (failure.status === 413) return { why: "" };
  if (failure.status !== 400) return null;
  if (OTHER_GUESTS.has(failure.code)) return { why: failure.message };
  return ROUND_REFUSALS.has(failure.code) ? { why: "" } : null;
};

const sending = new Set<number>();
const errors = new Map<number, string>();
const failedTables = new Set<number>();
const listeners = new Set<() => void>();
/** What the page last read or wrote of each table's draft. */
const texts = new Map<number, string | null>();
const cached = new Map<number, { text: string | null; revision: number; state: TableRound }>();
let revision = 0;
let store: DraftStore | null = null;
let loaded: Promise<void> | null = null;

const remembered = () =>
  new Map([...texts].filter((entry): entry is [number, string] => entry[1] !== null));

function changed(): void {
  revision += 1;
  for (const listener of listeners) listener();
}

async function reread(tableNo: number | null): Promise<void> {
  const stored = await drafts().load();
  for (const key of new Set([...texts.keys(), ...stored.keys()])) {
    if (tableNo === null || key === tableNo) texts.set(key, stored.get(key) ?? null);
  }
  changed();
}

function drafts(): DraftStore {
  if (!store) {
    store = draftStore(remembered);
    store.listen((tableNo) => void reread(tableNo).catch(() => undefined));
  }
  return store;
}

/** Reads the stored drafts once; later changes keep the page's copy current. */
export function draftsReady(): Promise<void> {
  if (!loaded) {
    loaded = reread(null).catch((error) => {
      loaded = null;
      throw error;
    });
  }
  return loaded;
}

export const thisPairing = () => pairingMark(readLanToken());

export function readDraft(tableNo: number): Draft {
  return parseDraft(texts.get(tableNo) ?? null);
}

function stoppedBy(tableNo: number, draft: Draft): { stopped: string; decide: boolean } {
  if (drafts().heldElsewhere(tableNo)) return { stopped: HELD_ELSEWHERE, decide: false };
  if (draft.refused) return { stopped: draft.refused, decide: true };
  if (otherPairing(draft, thisPairing())) return { stopped: EARLIER_PAIRING, decide: true };
  if (draft.lines.length > 0 && roundTooLarge(tableNo, draft)) {
    return { stopped: TOO_LARGE, decide: false };
  }
  return { stopped: "", decide: false };
}

/** What a table's screen shows; the same object until something of that table changes. */
export function tableRound(tableNo: number): TableRound {
  void draftsReady().catch(() => undefined);
  const text = texts.get(tableNo) ?? null;
  const last = cached.get(tableNo);
  if (last && last.text === text && last.revision === revision) return last.state;
  const draft = last && last.text === text ? last.state.draft : parseDraft(text);
  const state: TableRound = {
    draft,
    sending: sending.has(tableNo),
    error: errors.get(tableNo) ?? "",
    failed: failedTables.has(tableNo) || Boolean(draft.unsent),
    ...stoppedBy(tableNo, draft),
  };
  const same =
    last &&
    (Object.keys(state) as (keyof TableRound)[]).every((key) => last.state[key] === state[key]);
  cached.set(tableNo, { text, revision, state: same ? last.state : state });
  return same ? last.state : state;
}

export function subscribeTableRounds(listener: () => void): () => void {
  // The first screen to show the tables reads them afresh.
  if (listeners.size === 0) loaded = null;
  listeners.add(listener);
  void draftsReady().catch(() => undefined);
  return () => void listeners.delete(listener);
}

/** Applies a change to the table's draft as stored now, and stores the result; rejects when the
 * browser would not store it, leaving the draft as it was. */
export async function changeDraft(
  tableNo: number,
  change: (draft: Draft) => Draft,
): Promise<Draft> {
  const made: { draft?: Draft } = {};
  const text = await drafts().change(tableNo, (stored) => {
    made.draft = change(parseDraft(stored));
    return draftText(made.draft);
  });
  texts.set(tableNo, text);
  changed();
  return made.draft ?? parseDraft(text);
}

/** The table's screen opened in this tab: its draft is changed here from now on. */
export function holdTable(tableNo: number): void {
  drafts().hold(tableNo);
  if (errors.get(tableNo) === HELD_ELSEWHERE) errors.delete(tableNo);
  changed();
}

const notKept = (failure: unknown, words: string) =>
  failure instanceof HeldInOtherTab ? HELD_ELSEWHERE : words;

/** A change a tap makes; a change the browser would not store is said, not lost in silence. */
export async function tapDraft(tableNo: number, change: (draft: Draft) => Draft): Promise<void> {
  try {
    await changeDraft(tableNo, change);
    if (errors.get(tableNo) === NOT_KEPT) errors.delete(tableNo);
  } catch (failure) {
    errors.set(tableNo, notKept(failure, NOT_KEPT));
  }
  changed();
}

const orderRef = (order: TableOrder | null): OrderRef | null =>
  order ? { id: order.id, version: order.version } : null;

/** The waiter's word on lines that could not go: to the table as it is now, or dropped. */
export function decideWaiting(tableNo: number, send: boolean, order: TableOrder | null) {
  return tapDraft(tableNo, (draft) => {
    if (!send) return parseDraft(null);
    const mine = adoptPairing(draft, thisPairing());
    return mine.refused ? sendAnyway(mine, orderRef(order), thisPairing()) : mine;
  });
}

function failWith(tableNo: number, message: string): SendOutcome {
  failedTables.add(tableNo);
  errors.set(tableNo, message);
  return { kind: "failed" };
}

/**
 * Sends the held round first, exactly as it was, then the draft's lines. Each round is held
 * while it is out, so what the waiter adds meanwhile (on this screen, on the table opened again,
 * or in another tab) stays in the draft for the next round. A second press while a send of the
 * table is out starts nothing; nothing goes out that could not first be stored as held.
 */
export async function sendTable(tableNo: number): Promise<SendOutcome> {
  if (sending.has(tableNo)) return { kind: "failed" };
  sending.add(tableNo);
  errors.delete(tableNo);
  changed();
  let answer: SentRoundAnswer | null = null;
  try {
    await draftsReady();
    const atPress = readDraft(tableNo);
    const rounds = (atPress.unsent ? 1 : 0) + (atPress.lines.length > 0 ? 1 : 0);
    for (let sent = 0; sent < rounds; sent += 1) {
      const before = readDraft(tableNo);
      const stopped = stoppedBy(tableNo, before.unsent ?? before).stopped;
      if (stopped) {
        // A held round too large for the server was never read there: it is the waiter's again.
        if (before.unsent && stopped === TOO_LARGE)
          await changeDraft(tableNo, (draft) => releaseRefused(draft, before.unsent!));
        return failWith(tableNo, stopped);
      }
      const held: { round?: Round } = {};
      try {
        await changeDraft(tableNo, (draft) => {
          const started = startRound(draft);
          held.round = started?.round;
          return started?.draft ?? draft;
        });
      } catch (failure) {
        return failWith(tableNo, notKept(failure, SEND_NOT_KEPT));
      }
      if (!held.round) break;
      const out = held.round;
      try {
        answer = await tabletFetch<SentRoundAnswer>("/lan/api/table/send", {
          method: "POST",
          body: roundBody(tableNo, out),
        });
      } catch (failure) {
        if (failure instanceof LanError && failure.code === "UNPAIRED") return { kind: "unpaired" };
        const refused = refusal(failure);
        if (refused) {
          await changeDraft(tableNo, (draft) => releaseRefused(draft, out, refused.why)).catch(
            () => undefined,
          );
          if (failure instanceof LanError && failure.status === 413)
            return failWith(tableNo, TOO_LARGE);
        }
        return failWith(tableNo, (failure instanceof Error && failure.message) || SEND_FAILED);
      }
      // Answered, as a new round or as a duplicate of one stored before: the kitchen has it.
      const into = answer.order?.status === "open" ? orderRef(answer.order) : null;
      await changeDraft(tableNo, (draft) => afterSent(draft, out, into)).catch(() =>
        errors.set(tableNo, NOT_KEPT),
      );
    }
    failedTables.delete(tableNo);
    const left = readDraft(tableNo);
    return answer
      ? { kind: "sent", tableNo, answer, draftLeft: left.lines.length > 0 || Boolean(left.unsent) }
      : { kind: "failed" };
  } finally {
    sending.delete(tableNo);
    changed();
  }
}
