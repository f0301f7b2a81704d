import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, NOW, SALE_TIME, seedShop } from "../../test/invoiceChangeFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { setTicketStatus } from "../kitchen/kitchenBoard";
import type { SentRound } from "../tables/sendTableRound";

const driver = useHostDriver();
let db: DbHandle;
const { act, sell, rows } = changeBench(() => db);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
  await act(
    "upsertShop",
    { business_type: "restaurant", kitchen_screen: true, table_count: 5, kind_chosen: true },
    { user_id: "OWNER" },
  );
});

const ticket = async (key: string) =>
  (
    await rows(
      "SELECT invoice_id, items_json, status, amended, updated_at FROM kitchen_tickets WHERE order_key = ?",
      [key],
    )
  )[0];
const voidIt = (id: string, context = {}) =>
  act("mutateInvoice", { id, action: "void", upd: { void_reason: "خطأ" } }, context);

describe("the kitchen ticket of an invoice that changes", () => {
  it("follows every revision under the first id, back to waiting, and is cancelled with the live revision only", async () => {
    await sell("INV-K1", [{ product_id: "A", name: "شاورما", qty: 1, price: 100 }], {
      order_type: "takeaway",
    });
    await setTicketStatus(db, "INV-K1", "ready", SALE_TIME);

    await act("amendInvoice", {
      id: "INV-K1",
      items: [
        {
          product_id: "A",
          name: "شاورما",
          qty: 2,
          price: 100,
          modifiers: [{ id: "N", name: "بلا بصل", price: 0, note: true }],
        },
      ],
    });
    expect(await ticket("INV-K1")).toEqual({
      invoice_id: "INV-K1-2",
      status: "new",
      amended: 1,
      updated_at: NOW,
      items_json: JSON.stringify([{ name: "شاورما", qty: 2, modifiers: [], note: "بلا بصل" }]),
    });

    const later = "2026-03-01T09:05:00.000Z";
    await act(
      "amendInvoice",
      { id: "INV-K1-2", items: [{ product_id: "B", name: "كولا", qty: 1, price: 50 }] },
      { now: () => later },
    );
    expect(await ticket("INV-K1")).toMatchObject({
      invoice_id: "INV-K1-3",
      status: "new",
      updated_at: later,
    });

    // The first version was voided by the amendment; voiding it again must not touch the live ticket.
    await voidIt("INV-K1", { now: () => "2026-03-01T09:10:00.000Z" });
    expect(await ticket("INV-K1")).toMatchObject({
      invoice_id: "INV-K1-3",
      status: "new",
      updated_at: later,
    });

    await voidIt("INV-K1-3", { now: () => "2026-03-01T09:20:00.000Z" });
    expect(await ticket("INV-K1")).toMatchObject({
      status: "cancelled",
      updated_at: "2026-03-01T09:20:00.000Z",
    });
    expect(await rows("SELECT COUNT(*) AS n FROM kitchen_tickets")).toEqual([{ n: 1 }]);
  });

  it("cancels every round of the table order that the voided invoice paid, even after an amendment", async () => {
    const send = (table_no: number, product_id: string, request_id: string) =>
      act<SentRound>("sendTableOrder", { table_no, lines: [{ product_id, qty: 1 }], request_id });
    await send(2, "A", "req-table2-1");
    const order = (await send(2, "B", "req-table2-2")).order!;
    await send(3, "A", "req-table3-1");
    await act("completeSaleFast", {
      invoice: { id: "INV-TB", payment: "cash", created_at: SALE_TIME },
      items: order.items,
      table_order: { id: order.id, version: order.version },
    });
    await act("amendInvoice", {
      id: "INV-TB",
      items: [{ product_id: "A", name: "شاورما", qty: 1, price: 100 }],
    });

    await voidIt("INV-TB-2");
    expect(await rows("SELECT order_key, status FROM kitchen_tickets ORDER BY rowid")).toEqual([
      { order_key: `${order.id}:1`, status: "cancelled" },
      { order_key: `${order.id}:2`, status: "cancelled" },
      { order_key: expect.stringMatching(/^T[0-9A-F]{12}:1$/), status: "new" },
    ]);
  });
});
