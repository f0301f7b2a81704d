// How a waiter reads quantities, extras and notes of draft lines and of the items in the kitchen.
import { formatNumber } from "../format/format";
import { isMeasured } from "../../domain/measuredUnits";

export const quantityText = (qty: number, unit: string) =>
  isMeasured(unit) ? `${formatNumber(qty)} ${unit}` : formatNumber(qty);

export const extrasText = (names: readonly string[]) => names.map((name) => `+ ${name}`).join(" ");

interface ItemModifier {
  name?: unknown;
  note?: unknown;
}

export interface KitchenItemText {
  qty: string;
  name: string;
  extras: string;
  notes: string;
}

/** An item of the table's open order (a stored cart line) as the order panel lists it. */
export function kitchenItemText(item: unknown): KitchenItemText {
  const line = (item ?? {}) as {
    name?: unknown;
    qty?: unknown;
    unit?: unknown;
    modifiers?: unknown;
  };
  const modifiers = (Array.isArray(line.modifiers) ? line.modifiers : []) as ItemModifier[];
  const names = (wanted: boolean) =>
    modifiers.filter((m) => Boolean(m?.note) === wanted).map((m) => String(m?.name ?? ""));
  return {
    qty: quantityText(Number(line.qty) || 0, String(line.unit ?? "")),
    name: String(line.name ?? ""),
    extras: extrasText(names(false)),
    notes: names(true).join("، "),
  };
}
