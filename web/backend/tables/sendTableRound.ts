/**
 * A round sent to a table: priced lines merged into the table's one open order, counted once
 * per request id however often a tablet sends it again after a lost reply.
 */
import { writeAudit } from "../audit/auditLog";
import { nextOrderNo } from "../counters/counterStore";
import { dayStartMinute } from "../../domain/dates";
import { DomainError } from "../../domain/errors";
import { kitchenItems } from "../../domain/kitchen/kitchenItems";
import { isPlainObject } from "../../domain/json";
import { numberOrNaN } from "../../domain/numbers";
import { buildRoundLines, checkRequestId, mergeOrderItems } from "../../domain/tables/roundLines";
import type { DbHandle } from "../../storage/dbHandle.types";
import { newPrefixedId } from "../conventions";
import { tableCount } from "../shop/shopSettings";
import { createKitchenTicket } from "../kitchen/kitchenTickets";
import { readShopSettings, type StoredShopSettings } from "../shop/readShopSettings";
import { roundProducts } from "./menuProducts";
import {
  getTableOrder,
  orderItems,
  tableOrderFromRow,
  type TableOrder,
  type TableOrderRow,
} from "./tableOrderRecords";

export interface TableRound {
  table_no: unknown;
  lines: unknown;
  request_id: unknown;
  /**
   * The order the round was tapped for: `{ id, version }`, or null when the table was free. Absent
   * (the cash desk's own rounds) the round joins whatever order the table has open.
   */
  table_order?: unknown;
  /** The cashier who sent it; absent when a waiter's device did. */
  user_id?: string;
  device_id?: string;
  now: string;
}

export interface SentRound {
  order: TableOrder | null;
  round: number;
  duplicate: boolean;
}

/** The table number sent, or null when it names no table of the shop. */
function tableNoOf(value: unknown, count: number): number | null {
  const tableNo = numberOrNaN(value);
  return Number.isInteger(tableNo) && tableNo >= 1 && tableNo <= count ? tableNo : null;
}

/**
 * What a round reads before it writes, in one statement: the round as stored when it was sent
 * before, and the table's open order.
 */
async function readRoundTable(
  db: DbHandle,
  requestId: string,
  tableNo: number | null,
): Promise<{ earlier: { order_id: string; round: number } | null; open: TableOrderRow | null }> {
  // The order's columns are all NULL when the table has no open order.
  const [row] = await db.all<{ earlier_json: string | null; id: string | null }>(
    `SELECT (SELECT json_object('order_id', order_id, 'round', round) FROM table_order_requests WHERE request_id = ?) AS earlier_json, t.*
     FROM (SELECT 1) LEFT JOIN table_orders t ON t.table_no = ? AND t.status = 'open'`,
    [requestId, tableNo],
  );
  const { earlier_json, ...open } = row;
  return {
    earlier: earlier_json === null ? null : JSON.parse(earlier_json),
    open: open.id === null ? null : (open as TableOrderRow),
  };
}

/**
 * A round belongs to the guests it was tapped for: an order since paid or cancelled, or an order
 * opened since the table was seen free, is not theirs, and the waiter decides what to do with it.
 */
function checkTappedFor(tableNo: number, open: TableOrderRow | null, tappedFor: unknown): void {
  if (tappedFor === undefined) return;
  if (tappedFor === null) {
    if (open) {
      throw new DomainError(
        "TABLE_CHANGED",
        `فُتح طلب لطاولة ${tableNo} بعد أن أُضيفت هذه الأصناف`,
      );
    }
    return;
  }
  const id = isPlainObject(tappedFor) ? String(tappedFor.id ?? "") : "";
  if (open?.id !== id) throw new DomainError("TABLE_CLOSED", "هذه الطاولة دُفعت أو أُلغيت");
}

/** The table's open order with the round merged in, or a new order holding the round. */
async function writeRound(
  db: DbHandle,
  open: TableOrderRow | null,
  lines: ReturnType<typeof buildRoundLines>,
  table: { no: number; device_id: string | null; day_start: number },
  now: string,
): Promise<TableOrderRow> {
  const items = JSON.stringify(mergeOrderItems(open ? orderItems(open) : [], lines));
  if (open) {
    const [merged] = await db.all<TableOrderRow>(
      "UPDATE table_orders SET items_json = ?, rounds = ?, version = version + 1, updated_at = ? WHERE id = ? RETURNING *",
      [items, open.rounds + 1, now, open.id],
    );
    return merged;
  }
  const orderNo = await nextOrderNo(db, now, table.day_start);
  const [created] = await db.all<TableOrderRow>(
    `INSERT INTO table_orders (id, table_no, status, order_no, items_json, rounds, version, device_id, invoice_id, created_at, updated_at)
     VALUES (?, ?, 'open', ?, ?, 1, 1, ?, NULL, ?, ?) RETURNING *`,
    [newPrefixedId("T"), table.no, orderNo, items, table.device_id, now, now],
  );
  return created;
}

/** `read`: the shop settings when the caller has read them already. */
export async function sendTableRound(
  db: DbHandle,
  round: TableRound,
  read?: StoredShopSettings,
): Promise<SentRound> {
  const requestId = checkRequestId(round.request_id);
  const deviceId = round.device_id ?? null;
  return db.transaction(async () => {
    const shop = read ?? (await readShopSettings(db));
    const tableNo = tableNoOf(round.table_no, tableCount(shop.table_count));
    const { earlier, open } = await readRoundTable(db, requestId, tableNo);
    if (earlier)
      return {
        order: await getTableOrder(db, earlier.order_id),
        round: earlier.round,
        duplicate: true,
      };
    if (tableNo === null) throw new DomainError("INVALID", "رقم الطاولة غير صحيح");
    checkTappedFor(tableNo, open, round.table_order);
    const products = await roundProducts(db, round.lines);
    const lines = buildRoundLines(round.lines, (id) => products.get(id) ?? null);

    const table = { no: tableNo, device_id: deviceId, day_start: dayStartMinute(shop) };
    const order = await writeRound(db, open, lines, table, round.now);
    const roundNo = order.rounds;
    await db.run(
      "INSERT INTO table_order_requests (request_id, order_id, round, created_at) VALUES (?, ?, ?, ?)",
      [requestId, order.id, roundNo, round.now],
    );
    if (shop.kitchen_screen === true) {
      await createKitchenTicket(db, {
        key: `${order.id}:${roundNo}`,
        invoice_id: order.id,
        order_no: order.order_no,
        order_type: "dine_in",
        items: kitchenItems(lines),
        now: round.now,
        table_no: tableNo,
        round: roundNo,
      });
    }
    const actor = deviceId !== null ? `device:${deviceId}` : (round.user_id ?? "");
    await writeAudit(db, "table_round", "table_order", order.id, actor, round.now, {
      table_no: tableNo,
      round: roundNo,
      lines: lines.length,
    });
    return { order: tableOrderFromRow(order), round: roundNo, duplicate: false };
  });
}
