import { beforeEach, describe, expect, it } from "vitest";
import type { KitchenItem } from "../../domain/kitchen/kitchenItems";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { startTestBackend } from "../testing/backendHarness";
import { listKitchenTickets, setTicketStatus } from "./kitchenBoard";
import {
  amendKitchenTicket,
  cancelInvoiceTickets,
  cancelKitchenTicket,
  createKitchenTicket,
} from "./kitchenTickets";

const driver = useHostDriver();
let db: DbHandle;

const items: KitchenItem[] = [{ name: "شاورما", qty: 1, modifiers: [] }];
const minutes = (n: number) => n * 60_000;
const at = (base: string, offset: number) => new Date(Date.parse(base) + offset).toISOString();
const local = (hour: number, minute: number) => new Date(2026, 2, 1, hour, minute).toISOString();

const ticket = (key: string, now: string, invoiceId = key) =>
  createKitchenTicket(db, {
    key,
    invoice_id: invoiceId,
    order_no: 1,
    order_type: null,
    items,
    now,
  });
const statusOf = async (key: string) =>
  (
    await db.all<{ status: string; amended: number; invoice_id: string }>(
      "SELECT status, amended, invoice_id FROM kitchen_tickets WHERE order_key = ?",
      [key],
    )
  )[0];

const refusal = (work: Promise<unknown>) => refusalOf(work);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

describe("listKitchenTickets", () => {
  it("lists waiting tickets of the business day and ready ones for ten minutes after marking", async () => {
    const now = local(20, 0);
    await ticket("WAITING", at(now, -minutes(120)));
    await ticket("READY-9", at(now, -minutes(60)));
    await ticket("READY-11", at(now, -minutes(50)));
    await ticket("GONE", at(now, -minutes(40)));
    await setTicketStatus(db, "READY-9", "ready", at(now, -minutes(9)));
    await setTicketStatus(db, "READY-11", "ready", at(now, -minutes(11)));
    await cancelKitchenTicket(db, "GONE", at(now, -minutes(5)));
    expect((await listKitchenTickets(db, now)).map((t) => t.key)).toEqual(["WAITING", "READY-9"]);
  });

  it("leaves out a ticket of the previous business day under the 04:00 day start", async () => {
    await ticket("LATE-NIGHT", local(3, 30));
    expect((await listKitchenTickets(db, local(3, 45))).map((t) => t.key)).toEqual(["LATE-NIGHT"]);
    await ticket("MORNING", local(4, 10));
    expect((await listKitchenTickets(db, local(4, 30))).map((t) => t.key)).toEqual(["MORNING"]);
  });
});

describe("ticket changes", () => {
  const now = "2026-03-01T18:00:00.000Z";

  it("marks ready and back, and refuses a missing or cancelled ticket", async () => {
    await ticket("INV-1", now);
    expect(await setTicketStatus(db, "INV-1", "ready", at(now, 1000))).toMatchObject({
      key: "INV-1",
      status: "ready",
      updated_at: at(now, 1000),
      amended: false,
    });
    expect((await setTicketStatus(db, "INV-1", "new", at(now, 2000))).status).toBe("new");
    expect(await refusal(setTicketStatus(db, "NOPE", "ready", now))).toEqual({
      code: "NOT_FOUND",
      message: "الطلب غير موجود في المطبخ",
    });
    await cancelKitchenTicket(db, "INV-1", now);
    expect(await refusal(setTicketStatus(db, "INV-1", "ready", now))).toEqual({
      code: "CANCELLED",
      message: "هذا الطلب أُلغي",
    });
  });

  it("brings an amended ready ticket back as new with the new revision, but never a cancelled one", async () => {
    await ticket("INV-1", now);
    await ticket("INV-1", at(now, 1000), "INV-OTHER");
    await setTicketStatus(db, "INV-1", "ready", now);
    await amendKitchenTicket(
      db,
      "INV-1",
      "INV-1-2",
      [{ name: "كولا", qty: 2, modifiers: [] }],
      at(now, 5000),
    );
    expect(await statusOf("INV-1")).toEqual({ status: "new", amended: 1, invoice_id: "INV-1-2" });

    await cancelKitchenTicket(db, "INV-1", at(now, 6000));
    await amendKitchenTicket(db, "INV-1", "INV-1-3", items, at(now, 7000));
    expect(await statusOf("INV-1")).toEqual({
      status: "cancelled",
      amended: 1,
      invoice_id: "INV-1-2",
    });
  });

  it("cancels every live ticket of a table order's rounds", async () => {
    await ticket("T1:1", now, "T1");
    await ticket("T1:2", now, "T1");
    await ticket("T2:1", now, "T2");
    await cancelInvoiceTickets(db, "T1", now);
    expect(
      await db.all("SELECT order_key, status FROM kitchen_tickets ORDER BY order_key"),
    ).toEqual([
      { order_key: "T1:1", status: "cancelled" },
      { order_key: "T1:2", status: "cancelled" },
      { order_key: "T2:1", status: "new" },
    ]);
  });
});

describe("kitchen operations", () => {
  it("serve the kitchen without a sign-in, and any status other than new marks ready", async () => {
    const test = await startTestBackend();
    const now = new Date(test.clock.now).toISOString();
    await test.query(
      "INSERT INTO kitchen_tickets (order_key, invoice_id, items_json, status, created_at, updated_at) VALUES ('INV-9', 'INV-9', '[]', 'new', ?, ?)",
      [now, now],
    );
    expect(await test.call("kitchen.setStatus", { key: "INV-9", status: "done" })).toMatchObject({
      key: "INV-9",
      status: "ready",
    });
    expect(await test.call("kitchen.list", {})).toMatchObject([{ key: "INV-9", status: "ready" }]);
    expect(await test.invoke("kitchen.setStatus", { status: "new" })).toEqual({
      ok: false,
      code: "NOT_FOUND",
      message: "الطلب غير موجود في المطبخ",
    });
  });
});
