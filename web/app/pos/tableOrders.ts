// A restaurant's table orders as the sales screen holds them, and the round it sends.
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { cutToCodePoints } from "../../domain/text";
import type { Modifier } from "../shared/modifiers";
import { type CartLine, noteOf, sameLine, unsentLines } from "./cartLines";
import type { OpenTableOrder, PendingRound } from "./cartMemory";

export const MAX_NOTE_CHARS = 80;

function toCartLine(item: unknown): CartLine {
  const line = (item ?? {}) as Partial<CartLine> & { modifiers?: Array<Partial<Modifier>> };
  return {
    product_id: String(line.product_id ?? ""),
    code: String(line.code ?? ""),
    name: String(line.name ?? ""),
    qty: Number(line.qty ?? 0),
    unit: String(line.unit ?? "قطعة"),
    base_price: Number(line.base_price ?? 0),
    price: Number(line.price ?? 0),
    buy: Number(line.buy ?? 0),
    modifiers: (line.modifiers ?? []).map((modifier) => ({
      id: String(modifier.id ?? ""),
      name: String(modifier.name ?? ""),
      price: Number(modifier.price ?? 0),
      ...(modifier.note ? { note: true } : {}),
    })),
  };
}

export function openOrderOf(order: TableOrder): OpenTableOrder {
  return {
    id: order.id,
    version: order.version,
    table_no: order.table_no,
    order_no: order.order_no,
    items: order.items.map(toCartLine),
  };
}

export function newTableOrder(tableNo: number): OpenTableOrder {
  return { id: "", version: 0, table_no: tableNo, order_no: null, items: [] };
}

/** What the table has or may have: the lines sent and a round still waiting for its answer. */
export const sentOrHeld = (table: OpenTableOrder): CartLine[] =>
  table.pending ? [...table.items, ...table.pending.lines] : table.items;

export function withPending(table: OpenTableOrder, pending: PendingRound | null): OpenTableOrder {
  const { pending: _before, ...rest } = table;
  return pending ? { ...rest, pending } : rest;
}

/** After the desk took `round`: its lines count as sent, and the order moved by this round. */
export function roundTaken(
  table: OpenTableOrder,
  round: PendingRound,
  answered: TableOrder,
): OpenTableOrder {
  return {
    ...withPending(table, null),
    id: answered.id,
    order_no: answered.order_no,
    version: table.version + 1,
    items: [...table.items, ...round.lines],
  };
}

/** Tables 1 … count with no open order. */
export function freeTables(count: number, open: readonly TableOrder[]): number[] {
  const taken = new Set(open.map((order) => order.table_no));
  return Array.from({ length: Math.max(0, count) }, (_, index) => index + 1).filter(
    (table) => !taken.has(table),
  );
}

/** The round's lines: product, quantity, chosen extras by id and the kitchen note. */
export function roundLines(lines: readonly CartLine[]) {
  return lines.map((line) => ({
    product_id: line.product_id,
    qty: line.qty,
    modifier_ids: line.modifiers
      .filter((modifier) => !modifier.note)
      .map((modifier) => modifier.id),
    note: noteOf(line),
  }));
}

/** True when the cashier lowered a line below what the table already holds: a round only adds. */
export function loweredSentLine(lines: readonly CartLine[], sent: readonly CartLine[]): boolean {
  return sent.some((item) => {
    const inCart = lines
      .filter((line) => sameLine(line, item))
      .reduce((sum, line) => sum + line.qty, 0);
    return inCart < item.qty;
  });
}

/** The answered order holds every cart line, and moved by exactly the rounds sent from here. */
export function roundLanded(
  lines: readonly CartLine[],
  expectedVersion: number,
  answered: TableOrder,
): boolean {
  const items = answered.items.map(toCartLine);
  return answered.version === expectedVersion && unsentLines(lines, items).length === 0;
}

/**
 * A line's kitchen note set to `note` (empty removes it). The part already sent keeps its old
 * note; only the unsent rest moves to a line with the new one. Lines that end up alike merge.
 */
export function withNote(
  lines: readonly CartLine[],
  index: number,
  note: string,
  sent: readonly CartLine[],
): CartLine[] {
  const line = lines[index];
  const text = cutToCodePoints(note.trim(), MAX_NOTE_CHARS);
  const modifiers: Modifier[] = [
    ...line.modifiers.filter((modifier) => !modifier.note),
    ...(text ? [{ id: "", name: text, price: 0, note: true }] : []),
  ];
  const sentQty = Math.min(
    line.qty,
    sent.filter((item) => sameLine(item, line)).reduce((sum, item) => sum + item.qty, 0),
  );
  const replaced: CartLine[] =
    sentQty > 0
      ? [
          { ...line, qty: sentQty },
          { ...line, qty: line.qty - sentQty, modifiers },
        ]
      : [{ ...line, modifiers }];
  const next = [
    ...lines.slice(0, index),
    ...replaced.filter((part) => part.qty > 0),
    ...lines.slice(index + 1),
  ];
  const merged: CartLine[] = [];
  for (const part of next) {
    const same = merged.find((existing) => sameLine(existing, part));
    if (same) same.qty = Math.round((same.qty + part.qty) * 1000) / 1000;
    else merged.push({ ...part });
  }
  return merged;
}
