import { isPlainObject } from "../../domain/json";
import { MAX_NOTE_CHARS } from "../../domain/tables/roundLines";
import { cutToCodePoints } from "../../domain/text";
// A table's round as the waiter builds it, kept in local storage across reloads. A round whose
// send failed keeps its request_id and its lines exactly, so a retry is the same round (the cash
// desk counts a repeated id once). A round is held from the moment it goes out, so lines added
// during the send or after a lost reply go into a new draft with a new id.
export const DRAFT_KEY_PREFIX = "dafrel.waiter.draft.";
export const NOTE_MAX = MAX_NOTE_CHARS;
const FRACTIONAL_UNITS = new Set(["كيلو", "لتر"]);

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

export interface Round {
  request_id: string;
  lines: DraftLine[];
}

export interface Draft extends Round {
  /** A round sent without an answer: re-sent as it stands, never changed. */
  unsent?: Round;
}

/** 24 lower-case hex digits from 12 random bytes; getRandomValues works outside secure contexts. */
export function newRequestId(): string {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

export const emptyDraft = (): Draft => ({ request_id: newRequestId(), lines: [] });

export const stepOf = (unit: string) => (FRACTIONAL_UNITS.has(unit) ? 0.5 : 1);
export const isFractional = (unit: string) => FRACTIONAL_UNITS.has(unit);

export function lineKey(productId: string, modifierIds: readonly string[], note: string): string {
  return `${productId}|${[...modifierIds].sort().join(",")}|${note}`;
}

const isRound = (value: unknown): value is Round =>
  isPlainObject(value) && typeof value.request_id === "string" && Array.isArray(value.lines);

/** A stored draft as its text says; missing or unreadable starts a new one. */
export function parseDraft(text: string | null): Draft {
  try {
    const parsed: unknown = JSON.parse(text ?? "null");
    if (isRound(parsed)) {
      const draft: Draft = { request_id: parsed.request_id, lines: parsed.lines };
      const unsent = (parsed as Draft).unsent;
      if (isRound(unsent) && unsent.lines.length > 0) draft.unsent = unsent;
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
  if (draft.lines.length === 0) return null;
  const round: Round = { request_id: draft.request_id, lines: draft.lines };
  return { draft: { ...emptyDraft(), unsent: round }, round };
}

/**
 * After the cash desk refused `round` for what it holds (so it never stored that id): the held
 * round becomes editable again under its own id, with the lines added since merged in, so the
 * waiter can mend it. A draft that no longer holds that round is left as it is.
 */
export function releaseRefused(draft: Draft, round: Round): Draft {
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
  return { request_id: draft.unsent.request_id, lines };
}

/** After the cash desk took `round`: the lines added meanwhile stay for the next round. */
export function afterSent(draft: Draft, round: Round): Draft {
  if (draft.unsent?.request_id !== round.request_id) return draft;
  const { unsent: _sent, ...rest } = draft;
  return rest;
}

export const roundBody = (tableNo: number, round: Round) => ({
  table_no: tableNo,
  request_id: round.request_id,
  lines: round.lines.map((l) => ({
    product_id: l.product_id,
    qty: l.qty,
    modifier_ids: l.modifier_ids,
    note: l.note,
  })),
});

export function pieceCount(lines: readonly DraftLine[]): number {
  return lines.reduce((sum, line) => sum + (isFractional(line.unit) ? 1 : line.qty), 0);
}

export const draftTotal = (lines: readonly DraftLine[]) =>
  lines.reduce((sum, line) => sum + line.price * line.qty, 0);

/** Whole minutes since a change, never negative when the tablet's clock is behind the desk's. */
export function minutesSince(iso: string, now: number): number {
  const at = Date.parse(iso);
  return Number.isNaN(at) ? 0 : Math.max(0, Math.floor((now - at) / 60_000));
}
