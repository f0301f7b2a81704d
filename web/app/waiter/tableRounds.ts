// A table's round belongs to the table, not to the screen that shows it. The draft and the round
// held while it is out live in local storage, shared by every tab of the phone; whether a send is
// out, and how the last one failed, live here above the screens. Every change reads the stored
// draft afresh, so a screen that was left, or a second tab, never writes back a draft it read
// before, and a table opened again while its send is out shows that send.
import { LanError, tabletFetch } from "../lan/tabletFetch";
import {
  afterSent,
  DRAFT_KEY_PREFIX,
  draftText,
  parseDraft,
  releaseRefused,
  roundBody,
  startRound,
  type Draft,
  type Round,
} from "./waiterDraft";
import type { SentRoundAnswer } from "./waiterTypes";

export const SEND_FAILED = "لم يصل الطلب";

export interface TableRound {
  draft: Draft;
  /** A send of this table is out from this page. */
  sending: boolean;
  error: string;
  /** The last send failed, or a round is held without an answer: the next press re-sends it. */
  failed: boolean;
}

export type SendOutcome =
  | { kind: "sent"; tableNo: number; answer: SentRoundAnswer; draftLeft: boolean }
  | { kind: "unpaired" }
  | { kind: "failed" };

/**
 * The desk's checks of the round itself (table, lines, products, quantities, extras) run after it
 * looked the request id up, so only these refusals say that the id was never stored. Any other
 * answer (a phone paired again, the server giving up on a slow upload, an error) says nothing
 * about an earlier attempt whose reply was lost, so the round stays held as it is.
 */
const ROUND_REFUSALS = new Set(["INVALID", "EMPTY_ORDER", "PRODUCT_NOT_FOUND"]);
const roundRefused = (failure: unknown) =>
  failure instanceof LanError && failure.status === 400 && ROUND_REFUSALS.has(failure.code);

const sending = new Set<number>();
const errors = new Map<number, string>();
const failedTables = new Set<number>();
/** Drafts of tables the browser would not store: they live as long as the page. */
const pageOnly = new Map<number, string | null>();
const listeners = new Set<() => void>();
const cached = new Map<number, { text: string | null; revision: number; state: TableRound }>();
let revision = 0;

function storedText(tableNo: number): string | null {
  if (pageOnly.has(tableNo)) return pageOnly.get(tableNo)!;
  try {
    return localStorage.getItem(DRAFT_KEY_PREFIX + tableNo);
  } catch {
    return null;
  }
}

function store(tableNo: number, draft: Draft): void {
  const text = draftText(draft);
  try {
    if (text === null) localStorage.removeItem(DRAFT_KEY_PREFIX + tableNo);
    else localStorage.setItem(DRAFT_KEY_PREFIX + tableNo, text);
    pageOnly.delete(tableNo);
  } catch {
    pageOnly.set(tableNo, text);
  }
}

function changed(): void {
  revision += 1;
  for (const listener of listeners) listener();
}

export function readDraft(tableNo: number): Draft {
  return parseDraft(storedText(tableNo));
}

/** What a table's screen shows; the same object until something of that table changes. */
export function tableRound(tableNo: number): TableRound {
  const text = storedText(tableNo);
  const last = cached.get(tableNo);
  if (last && last.text === text && last.revision === revision) return last.state;
  const draft = last && last.text === text ? last.state.draft : parseDraft(text);
  const state: TableRound = {
    draft,
    sending: sending.has(tableNo),
    error: errors.get(tableNo) ?? "",
    failed: failedTables.has(tableNo) || Boolean(draft.unsent),
  };
  const same =
    last &&
    last.state.draft === draft &&
    last.state.sending === state.sending &&
    last.state.error === state.error &&
    last.state.failed === state.failed;
  cached.set(tableNo, { text, revision, state: same ? last.state : state });
  return same ? last.state : state;
}

const otherTab = (event: StorageEvent) => {
  if (event.key === null || event.key.startsWith(DRAFT_KEY_PREFIX)) changed();
};

export function subscribeTableRounds(listener: () => void): () => void {
  if (listeners.size === 0) window.addEventListener("storage", otherTab);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) window.removeEventListener("storage", otherTab);
  };
}

/** Applies a change to the table's draft as stored now, and stores the result. */
export function changeDraft(tableNo: number, change: (draft: Draft) => Draft): Draft {
  const next = change(readDraft(tableNo));
  store(tableNo, next);
  changed();
  return next;
}

/**
 * Sends the held round first, exactly as it was, then the draft's lines. Each round is held
 * while it is out, so what the waiter adds meanwhile (on this screen, on the table opened again,
 * or in another tab) stays in the draft for the next round. A second press while a send of the
 * table is out starts nothing.
 */
export async function sendTable(tableNo: number): Promise<SendOutcome> {
  if (sending.has(tableNo)) return { kind: "failed" };
  const atPress = readDraft(tableNo);
  const rounds = (atPress.unsent ? 1 : 0) + (atPress.lines.length > 0 ? 1 : 0);
  sending.add(tableNo);
  errors.delete(tableNo);
  changed();
  let answer: SentRoundAnswer | null = null;
  try {
    for (let sent = 0; sent < rounds; sent += 1) {
      let round: Round | null = null;
      changeDraft(tableNo, (draft) => {
        const started = startRound(draft);
        round = started?.round ?? null;
        return started?.draft ?? draft;
      });
      if (!round) break;
      const out: Round = round;
      try {
        answer = await tabletFetch<SentRoundAnswer>("/lan/api/table/send", {
          method: "POST",
          body: roundBody(tableNo, out),
        });
      } catch (failure) {
        if (roundRefused(failure)) changeDraft(tableNo, (draft) => releaseRefused(draft, out));
        if (failure instanceof LanError && failure.code === "UNPAIRED") return { kind: "unpaired" };
        failedTables.add(tableNo);
        errors.set(tableNo, (failure instanceof Error && failure.message) || SEND_FAILED);
        return { kind: "failed" };
      }
      // Answered, as a new round or as a duplicate of one stored before: the kitchen has it.
      changeDraft(tableNo, (draft) => afterSent(draft, out));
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
