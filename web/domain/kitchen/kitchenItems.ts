/** What the kitchen sees of an order's lines: names, quantities, extras and notes, never prices. */
import { plainObject } from "../json";
import { readNumber } from "../numbers";

export interface KitchenItem {
  name: string;
  qty: number;
  /** Present only when the line has a unit. */
  unit?: string;
  /** Names of the extras that are not notes. */
  modifiers: string[];
  /** Present only when the line has notes: their texts joined by an Arabic comma. */
  note?: string;
}

type Loose = Record<string, unknown>;

const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

function kitchenItem(line: Loose): KitchenItem {
  const modifiers = (Array.isArray(line.modifiers) ? line.modifiers : []).map(plainObject);
  const extras = modifiers
    .filter((modifier) => !modifier.note)
    .map((modifier) => text(modifier.name))
    .filter((name) => name !== "");
  const notes = modifiers
    .filter((modifier) => modifier.note)
    .map((modifier) => text(modifier.name).trim())
    .filter((note) => note !== "");
  const unit = text(line.unit);
  return {
    name: text(line.name),
    qty: readNumber(line.qty),
    ...(unit ? { unit } : {}),
    modifiers: extras,
    ...(notes.length > 0 ? { note: notes.join("، ") } : {}),
  };
}

/** Sale or table-order lines (quantities in units) as kitchen items; empty lines are dropped. */
export function kitchenItems(lines: readonly unknown[]): KitchenItem[] {
  return lines
    .map(plainObject)
    .filter((line) => readNumber(line.qty) > 0)
    .map(kitchenItem);
}
