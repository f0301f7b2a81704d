/**
 * A waiter's or cashier's round turned into priced lines, and merged into the table's order.
 * Prices always come from the catalogue, never from the device that sent the round.
 */
import { isPlainObject, plainObject } from "../json";
import { DomainError } from "../errors";
import { isMeasured } from "../measuredUnits";
import { amountMinor, milliOrNaN } from "../money";
import { readNumber, roundHalfUp } from "../numbers";
import { cutToCodePoints } from "../text";
import type { CartLine } from "../sales/cartLine.types";
import type { RoundProduct, TableModifier } from "./tableLines.types";

export const MAX_ROUND_LINES = 100;
export const MAX_NOTE_CHARS = 80;
export const MAX_LINE_QTY = 1000;
export const DEFAULT_UNIT = "قطعة";

const REQUEST_ID = /^[A-Za-z0-9_-]{8,64}$/;

type Loose = Record<string, unknown>;
const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

const toMinor = (pounds: unknown): number => roundHalfUp(readNumber(pounds) * 100);
const toMilli = (units: unknown): number => roundHalfUp(readNumber(units) * 1000);

/** The idempotency key of a round, trimmed; anything else is refused. */
export function checkRequestId(value: unknown): string {
  const id = text(value).trim();
  if (!REQUEST_ID.test(id)) throw new DomainError("INVALID", "معرّف الإرسال غير صالح");
  return id;
}

/** The extras a product offers, from the `modifiers` key of its extra fields. */
export function productModifiers(extra: unknown): TableModifier[] {
  const list = plainObject(extra).modifiers;
  if (!Array.isArray(list)) return [];
  return list.map(plainObject).map((modifier) => ({
    id: text(modifier.id),
    name: text(modifier.name),
    price: readNumber(modifier.price),
  }));
}

function roundQty(line: Loose, product: RoundProduct, unit: string): number {
  const qty = milliOrNaN(line.qty) / 1000;
  const whole = Number.isInteger(qty) || isMeasured(unit);
  if (!(qty > 0 && qty <= MAX_LINE_QTY && whole))
    throw new DomainError("INVALID", `كمية غير صحيحة: ${product.name}`);
  return qty;
}

function chosenModifiers(line: Loose, product: RoundProduct): TableModifier[] {
  const ids = [...new Set((Array.isArray(line.modifier_ids) ? line.modifier_ids : []).map(text))];
  return ids.map((id) => {
    const modifier = product.modifiers.find((offered) => offered.id === id);
    if (!modifier)
      throw new DomainError("INVALID", `إضافة غير موجودة على ${product.name}. حدّث القائمة`);
    return { id: modifier.id, name: modifier.name, price: modifier.price };
  });
}

function roundNote(line: Loose): TableModifier[] {
  const note = cutToCodePoints(text(line.note).trim(), MAX_NOTE_CHARS);
  return note ? [{ name: note, price: 0, note: true }] : [];
}

/**
 * Checks and prices every line of a round, in order; `findProduct` answers the sellable
 * product (not archived, not a raw material) of an id, or null.
 */
export function buildRoundLines(
  lines: unknown,
  findProduct: (id: string) => RoundProduct | null,
): CartLine<TableModifier>[] {
  if (!Array.isArray(lines) || lines.length === 0)
    throw new DomainError("EMPTY_ORDER", "لا أصناف في الطلب");
  if (lines.length > MAX_ROUND_LINES) throw new DomainError("INVALID", "الطلب كبير جدًا");
  return lines.map(plainObject).map((line) => {
    const product = findProduct(text(line.product_id));
    if (!product)
      throw new DomainError("PRODUCT_NOT_FOUND", "صنف غير موجود في القائمة. حدّث القائمة");
    const unit = product.unit || DEFAULT_UNIT;
    const qty = roundQty(line, product, unit);
    const extras = chosenModifiers(line, product);
    const extrasMinor = extras.reduce((sum, modifier) => sum + toMinor(modifier.price), 0);
    return {
      product_id: product.id,
      code: product.code ?? "",
      name: product.name,
      qty,
      unit,
      base_price: product.price_minor / 100,
      price: (product.price_minor + extrasMinor) / 100,
      buy: product.cost_minor / 100,
      modifiers: [...extras, ...roundNote(line)],
    };
  });
}

/** Extras and note of a line as one key: the same choices in any order give the same key. */
export function modifierSignature(modifiers: unknown): string {
  return (Array.isArray(modifiers) ? modifiers : [])
    .map(plainObject)
    .map(
      (modifier) =>
        `${modifier.note ? "note:" : ""}${text(modifier.name)}:${readNumber(modifier.price)}`,
    )
    .sort()
    .join("|");
}

/** Product, unit price and extras: a line charged at another price never absorbs a round. */
const lineKey = (line: Loose): string =>
  `${text(line.product_id)}\u0000${toMinor(line.price)}\u0000${modifierSignature(line.modifiers)}`;

/**
 * The order's items with a round added: a line like an earlier one at the same price raises its
 * quantity; after a price change the round stands as its own line at the price it was sent at.
 */
export function mergeOrderItems(
  items: readonly unknown[],
  round: readonly CartLine<TableModifier>[],
): unknown[] {
  const merged: unknown[] = items.map((item) => (isPlainObject(item) ? { ...item } : item));
  for (const line of round) {
    const key = lineKey(line as unknown as Loose);
    const same = merged.find((item): item is Loose => isPlainObject(item) && lineKey(item) === key);
    if (same) same.qty = (toMilli(same.qty) + toMilli(line.qty)) / 1000;
    else merged.push({ ...line });
  }
  return merged;
}

/** The order's total in pounds: each line rounded by the money rule, then summed in hundredths. */
export function tableItemsTotal(items: readonly unknown[]): number {
  const minor = items
    .map(plainObject)
    .reduce((sum, item) => sum + amountMinor(toMilli(item.qty), toMinor(item.price)), 0);
  return minor / 100;
}
