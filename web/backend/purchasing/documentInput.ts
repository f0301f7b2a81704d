/** What a purchase or a damage record is made of as the screens send it, checked and in hundredths. */
import { DomainError } from "../../domain/errors";
import { validateExpiryDate } from "../../domain/expiry";
import { amountMinor, milliOrNaN, minorOrNaN } from "../../domain/money";
import { plainObject } from "../../domain/json";

export interface GoodsLine {
  product_id: string;
  qty_milli: number;
  unit_cost_minor: number;
  expiry_date: string | null;
}

const idOf = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

const asList = (value: unknown): Record<string, unknown>[] =>
  Array.isArray(value) ? value.map((line) => plainObject(line)) : [];

/**
 * Lines without a product are dropped; none left is refused. Every quantity must be above 0 and
 * every cost at least 0 once rounded, so no table check ever sees a bad figure.
 */
export function readGoodsLines(value: unknown, withExpiry: boolean): GoodsLine[] {
  const given = asList(value).map((line) => ({
    product_id: idOf(line.product_id),
    qty_milli: milliOrNaN(line.qty),
    unit_cost_minor: minorOrNaN(line.cost),
    expiry_date: withExpiry ? validateExpiryDate(line.expiry_date) : null,
  }));
  const lines = given.filter((line) => line.product_id !== "");
  if (lines.length === 0) throw new DomainError("EMPTY", "أضف صنفًا واحدًا على الأقل");
  return lines;
}

export function checkLineFigures(lines: readonly GoodsLine[]): void {
  for (const line of lines) {
    if (!(line.qty_milli > 0)) throw new DomainError("INVALID_QTY", "الكمية غير صحيحة");
    if (!(line.unit_cost_minor >= 0)) throw new DomainError("INVALID_PRICE", "السعر غير صحيح");
  }
}

export function goodsTotalMinor(lines: readonly GoodsLine[]): number {
  return lines.reduce((sum, line) => sum + amountMinor(line.qty_milli, line.unit_cost_minor), 0);
}

/** Given ids are kept as given; otherwise the prefix and 12 hexadecimal digits. */
export const givenDocumentId = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/** The trimmed note; empty is none. */
export const trimmedNote = (value: unknown): string | null => {
  const text = typeof value === "string" ? value.trim() : "";
  return text === "" ? null : text;
};

/** Who writes and when: the acting user and the action's time. */
export interface Writer {
  user_id: string;
  now: string;
}

/** The text of a void's reason; a blank one is refused before anything is read. */
export function voidReason(value: unknown): string {
  const reason = typeof value === "string" ? value.trim() : "";
  if (!reason) throw new DomainError("REASON_REQUIRED", "اكتب سبب الإلغاء");
  return reason;
}
