import { isPlainObject } from "../../domain/json";
import { isMeasured } from "../../domain/measuredUnits";
import { MAX_NOTE_CHARS, MAX_ROUND_LINES } from "../../domain/tables/roundLines";
import { cutToCodePoints } from "../../domain/text";
// A table's round as the waiter builds it, kept in local storage across reloads. A round whose
// send failed keeps its request_id and its lines exactly, so a retry is the same round (the cash
// desk counts a repeated id once). A round is held from the moment it goes out, so lines added
// during the send or after a lost reply go into a new draft with a new id.
export const DRAFT_KEY_PREFIX = "dafrel.waiter.draft.";
export const NOTE_MAX = MAX_NOTE_CHARS;

export interface DraftLine {
  key: string;
  product_id: string;
  name: string;
  unit: string;
  qty: number;
  price: number;
  modifier_ids: string[];
  modifier_names: string[];
  note: string;
}

/** The open order a round was tapped for, as the phone last saw it. */
export interface OrderRef {
  id: string;
  version: number;
}

export interface Round {
  request_id: string;
  lines: DraftLine[];
  /** The order the lines were tapped for; null for a free table, absent when not known. */
  order?: OrderRef | null;
  /** The pairing the lines were tapped under (a mark of the device token). */
  paired?: string;
}

export interface Draft extends Round {
  /** A round sent without an answer: re-sent as it stands, never changed. */
  unsent?: Round;
  /** Why the till would not take these lines; they wait for the waiter to decide. */
  refused?: string;
}

/** The largest body the shop-network server reads; a longer one is refused unread. */
export const MAX_BODY_BYTES = 262_144;

/** 24 lower-case hex digits from 12 random bytes; getRandomValues works outside secure contexts. */
export function newRequestId(): string {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

export const emptyDraft = (): Draft => ({ request_id: newRequestId(), lines: [] });

export const stepOf = (unit: string) => (isMeasured(unit) ? 0.5 : 1);

export function lineKey(productId: string, modifierIds: readonly string[], note: string): string {
  return `${productId}|${[...modifierIds].sort().join(",")}|${note}`;
}

const isRound = (value: unknown): value is Round =>
  isPlainObject(value) && typeof value.request_id === "string" && Array.isArray(value.lines);

function orderRef(value: unknown): OrderRef | null | undefined {
  if (value === null) return null;
  if (isPlainObject(value) && typeof value.id === "string")
    return { id: value.id, version: Number(value.version) || 0 };
  return undefined;
}

function readRound(value: Round): Round {
  const round: Round = { request_id: value.request_id, lines: value.lines };
  const order = orderRef(value.order);
  if (order !== undefined) round.order = order;
  if (typeof value.paired === "string") round.paired = value.paired;
  return round;
}

/** A stored draft as its text says; missing or unreadable starts a new one. */
export function parseDraft(text: string | null): Draft {
  try {
    const parsed: unknown = JSON.parse(text ?? "null");
    if (isRound(parsed)) {
      const draft: Draft = readRound(parsed);
      const { unsent, refused } = parsed as Draft;
      if (isRound(unsent) && unsent.lines.length > 0) draft.unsent = readRound(unsent);
      if (typeof refused === "string" && refused !== "" && draft.lines.length > 0)
        draft.refused = refused;
      return draft;
    }
  } catch {
    // An unreadable draft starts again.
  }
  return emptyDraft();
}

/** The text a draft is stored as; null when nothing is left to send, so its key goes. */
export const draftText = (draft: Draft): string | null =>
  draft.lines.length === 0 && !draft.unsent ? null : JSON.stringify(draft);

export interface MenuProduct {
  id: string;
  name: string;
  price: number;
  unit: string;
  category?: string | null;
  modifiers?: { id: string; name: string; price: number }[];
}

export function addProduct(
  draft: Draft,
  product: MenuProduct,
  chosenIds: readonly string[],
): Draft {
  const key = lineKey(product.id, chosenIds, "");
  const step = stepOf(product.unit);
  const existing = draft.lines.find((line) => line.key === key);
  if (existing) return changeQty(draft, key, step);
  const chosen = (product.modifiers ?? []).filter((m) => chosenIds.includes(m.id));
  const line: DraftLine = {
    key,
    product_id: product.id,
    name: product.name,
    unit: product.unit,
    qty: step,
    price: product.price + chosen.reduce((sum, m) => sum + m.price, 0),
    modifier_ids: [...chosenIds],
    modifier_names: chosen.map((m) => m.name),
    note: "",
  };
  return { ...draft, lines: [...draft.lines, line] };
}

export function changeQty(draft: Draft, key: string, delta: number): Draft {
  const lines = draft.lines
    .map((line) =>
      line.key === key ? { ...line, qty: Math.round((line.qty + delta) * 1000) / 1000 } : line,
    )
    .filter((line) => line.qty > 0);
  return { ...draft, lines };
}

export function setNote(draft: Draft, key: string, text: string): Draft {
  const note = cutToCodePoints(text.trim(), NOTE_MAX);
  const line = draft.lines.find((l) => l.key === key);
  if (!line) return draft;
  const newKey = lineKey(line.product_id, line.modifier_ids, note);
  const other = draft.lines.find((l) => l.key === newKey && l !== line);
  if (other) {
    return {
      ...draft,
      lines: draft.lines
        .filter((l) => l !== line)
        .map((l) =>
          l === other ? { ...l, qty: Math.round((l.qty + line.qty) * 1000) / 1000 } : l,
        ),
    };
  }
  return {
    ...draft,
    lines: draft.lines.map((l) => (l === line ? { ...l, key: newKey, note } : l)),
  };
}

/**
 * The round a press sends: a held one exactly as it was, else the draft's lines, which are held
 * from this moment under their id so that what the waiter adds during the send starts a new draft.
 */
export function startRound(draft: Draft): { draft: Draft; round: Round } | null {
  if (draft.unsent) return { draft, round: draft.unsent };
  if (draft.lines.length === 0 || draft.refused) return null;
  const { unsent: _none, refused: _no, ...round } = draft;
  return { draft: { ...emptyDraft(), unsent: round }, round };
}

/**
 * Lines tapped on an empty draft belong to the order the table shows (undefined while the tables
 * are not known yet) and to this pairing.
 */
export function tapFor(
  before: Draft,
  after: Draft,
  order: OrderRef | null | undefined,
  paired: string,
): Draft {
  if (before.lines.length > 0 || after.lines.length === 0) return after;
  const { order: _earlier, ...rest } = after;
  return order === undefined ? { ...rest, paired } : { ...rest, order, paired };
}

/**
 * After the cash desk refused `round` (so it never stored that id): the held round becomes
 * editable again, with the lines added since merged in, under a new id, so an id never goes out
 * with other lines. `why`, when given, keeps the lines from going until the waiter decides.
 * A draft that no longer holds that round is left as it is.
 */
export function releaseRefused(draft: Draft, round: Round, why = ""): Draft {
  if (draft.unsent?.request_id !== round.request_id) return draft;
  let lines = draft.unsent.lines;
  for (const line of draft.lines) {
    const same = lines.find((l) => l.key === line.key);
    lines = same
      ? lines.map((l) =>
          l === same ? { ...l, qty: Math.round((l.qty + line.qty) * 1000) / 1000 } : l,
        )
      : [...lines, line];
  }
  const released: Draft = { ...draft.unsent, request_id: newRequestId(), lines };
  if (why) released.refused = why;
  return released;
}

/** The waiter's word on lines the till would not take: they go to the table as it is now. */
export const sendAnyway = (draft: Draft, order: OrderRef | null, paired: string): Draft => {
  const { refused: _why, ...rest } = draft;
  return { ...rest, request_id: newRequestId(), order, paired };
};

/**
 * After the cash desk took `round` into `order`: the lines added meanwhile stay for the next
 * round, and those tapped for the same guests belong to that order from now on.
 */
export function afterSent(draft: Draft, round: Round, order: OrderRef | null): Draft {
  if (draft.unsent?.request_id !== round.request_id) return draft;
  const { unsent: _sent, ...rest } = draft;
  const sameGuests = rest.order !== undefined && sameOrder(rest.order, round.order);
  return sameGuests && order ? { ...rest, order } : rest;
}

const sameOrder = (a: OrderRef | null | undefined, b: OrderRef | null | undefined) =>
  (a ?? null) === null ? (b ?? null) === null : a?.id === b?.id;

export const roundBody = (tableNo: number, round: Round) => ({
  table_no: tableNo,
  request_id: round.request_id,
  lines: round.lines.map((l) => ({
    product_id: l.product_id,
    qty: l.qty,
    modifier_ids: l.modifier_ids,
    note: l.note,
  })),
  ...(round.order === undefined ? {} : { table_order: round.order }),
});

/** More lines than the till takes in one round, or more bytes than the server reads. */
export function roundTooLarge(tableNo: number, round: Round): boolean {
  if (round.lines.length > MAX_ROUND_LINES) return true;
  const bytes = new TextEncoder().encode(JSON.stringify(roundBody(tableNo, round))).length;
  return bytes > MAX_BODY_BYTES;
}

export const draftTotal = (lines: readonly DraftLine[]) =>
  lines.reduce((sum, line) => sum + line.price * line.qty, 0);

/** Whole minutes since a change, never negative when the tablet's clock is behind the desk's. */
export function minutesSince(iso: string, now: number): number {
  const at = Date.parse(iso);
  return Number.isNaN(at) ? 0 : Math.max(0, Math.floor((now - at) / 60_000));
}

/** A short mark of the device token, so lines tapped under an earlier pairing are known. */
export function pairingMark(token: string): string {
  let hash = 0x811c9dc5;
  for (let index = 0; index < token.length; index += 1) {
    hash = Math.imul(hash ^ token.charCodeAt(index), 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

/** Lines tapped under an earlier pairing go out under this one only when the waiter says so. */
export function adoptPairing(draft: Draft, paired: string): Draft {
  const next: Draft = draft.lines.length > 0 ? { ...draft, paired } : { ...draft };
  if (next.unsent) next.unsent = { ...next.unsent, paired };
  return next;
}

/** Whether lines of the draft were tapped under another pairing than `paired`. */
export const otherPairing = (draft: Draft, paired: string): boolean =>
  [draft.lines.length > 0 ? draft.paired : undefined, draft.unsent?.paired].some(
    (mark) => mark !== undefined && mark !== paired,
  );
