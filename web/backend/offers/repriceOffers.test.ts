import { beforeEach, describe, expect, it } from "vitest";
import type { OfferRecord } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { insertInvoice, insertProduct } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { InvoiceRow } from "../invoices/invoiceRows";
import { activeOffersAt, offersForInvoice, remainingLines } from "./offerQueries";
import { repriceOffers } from "./repriceOffers";

const driver = useHostDriver();
let db: DbHandle;

const SALE_TIME = "2026-03-01T12:00:00.000Z";

async function addOfferAt(
  createdAt: string,
  payload: Record<string, unknown>,
): Promise<OfferRecord> {
  return runAction(db, "addOffer", payload, {
    user_id: "OWNER",
    now: () => createdAt,
  }) as Promise<OfferRecord>;
}

async function stopOfferAt(at: string, id: string): Promise<void> {
  await runAction(db, "stopOffer", { id }, { user_id: "OWNER", now: () => at });
}

async function invoiceRow(id: string): Promise<InvoiceRow> {
  return (await db.all<InvoiceRow>("SELECT * FROM invoices WHERE id = ?", [id]))[0];
}

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await insertProduct(db, { id: "A", name: "شاورما", price_minor: 60_000 });
  await insertProduct(db, { id: "B", name: "كولا", price_minor: 5_000 });
});

describe("offers in force at a time", () => {
  it.each<[string, string | null, string | null, boolean]>([
    ["starting at the sale's time", SALE_TIME, null, true],
    ["starting 1 ms after the sale", "2026-03-01T12:00:00.001Z", null, false],
    ["ending at the sale's time", "2026-02-01T00:00:00.000Z", SALE_TIME, false],
    ["ending 1 ms after the sale", "2026-02-01T00:00:00.000Z", "2026-03-01T12:00:00.001Z", true],
  ])("an offer %s", async (_label, startsAt, endsAt, inForce) => {
    await addOfferAt("2026-01-01T00:00:00.000Z", {
      kind: "price",
      name: "x",
      rule: { product_id: "A", percent: 10 },
      starts_at: startsAt,
      ends_at: endsAt,
    });
    expect((await activeOffersAt(db, SALE_TIME)).length).toBe(inForce ? 1 : 0);
  });

  it("keeps an offer stopped at or before the time out, and one stopped later in", async () => {
    const stoppedAtSale = await addOfferAt("2026-01-01T00:00:00.000Z", {
      kind: "price",
      name: "أ",
      rule: { product_id: "A", percent: 10 },
    });
    const stoppedLater = await addOfferAt("2026-01-01T00:00:00.000Z", {
      kind: "price",
      name: "ب",
      rule: { product_id: "B", percent: 10 },
    });
    await stopOfferAt(SALE_TIME, stoppedAtSale.id);
    await stopOfferAt("2026-03-01T12:00:00.001Z", stoppedLater.id);
    expect((await activeOffersAt(db, SALE_TIME)).map((o) => o.id)).toEqual([stoppedLater.id]);
  });

  it("never lets an offer created after the sale apply to it, even with an earlier start", async () => {
    await addOfferAt("2026-03-02T00:00:00.000Z", {
      kind: "price",
      name: "متأخر",
      rule: { product_id: "A", percent: 10 },
      starts_at: "2026-02-01T00:00:00Z",
    });
    expect(await activeOffersAt(db, SALE_TIME)).toEqual([]);
    expect(await activeOffersAt(db, "2026-03-02T00:00:00.000Z")).toHaveLength(1);
  });

  it("adds the offers an invoice recorded, even stopped since, once each and oldest first", async () => {
    const recorded = await addOfferAt("2026-01-01T00:00:00.000Z", {
      kind: "price",
      name: "مسجل",
      rule: { product_id: "A", percent: 10 },
    });
    const running = await addOfferAt("2026-01-02T00:00:00.000Z", {
      kind: "price",
      name: "ساري",
      rule: { product_id: "B", percent: 10 },
    });
    await stopOfferAt("2026-02-01T00:00:00.000Z", recorded.id);
    const found = await offersForInvoice(db, SALE_TIME, [recorded.id, recorded.id, "", "OFNONE"]);
    expect(found.map((o) => o.id)).toEqual([recorded.id, running.id]);
  });
});

describe("remainingLines", () => {
  it("reads what is left after returns, with the base price without extras", async () => {
    await insertInvoice(db, {
      id: "INV-1",
      number: 1001,
      created_at: SALE_TIME,
      lines: [
        {
          product_id: "A",
          qty_milli: 3000,
          returned_qty_milli: 1000,
          unit_price_minor: 61_000,
          modifiers: [{ name: "جبنة", price: 10 }],
        },
        { product_id: null, qty_milli: 1000, returned_qty_milli: 1000, unit_price_minor: 500 },
      ],
    });
    expect(await remainingLines(db, "INV-1")).toEqual([
      { product_id: "A", qty_milli: 2000, unit_minor: 61_000, base_minor: 60_000 },
      { product_id: null, qty_milli: 0, unit_minor: 500, base_minor: 500 },
    ]);
  });
});

describe("repriceOffers", () => {
  it("applies the sale's offers again to what is left after a return, beside the parts the invoice holds now", async () => {
    const combo = await addOfferAt("2026-02-01T00:00:00.000Z", {
      kind: "combo",
      name: "وجبة",
      rule: {
        items: [
          { product_id: "A", qty: 1 },
          { product_id: "B", qty: 1 },
        ],
        price: 600,
      },
    });
    await stopOfferAt("2026-03-01T18:00:00.000Z", combo.id);
    await insertInvoice(db, {
      id: "INV-1",
      number: 1001,
      created_at: SALE_TIME,
      discount_minor: 11_000,
      lines: [
        { product_id: "A", qty_milli: 2000, returned_qty_milli: 1000, unit_price_minor: 60_000 },
        { product_id: "B", qty_milli: 2000, unit_price_minor: 5_000 },
      ],
      extra: {
        client_name: "سامي",
        offers: [{ id: combo.id, kind: "combo", name: "وجبة", amount_minor: 10_000 }],
        manual_discount_minor: 1_000,
      },
    });
    const result = await repriceOffers(
      db,
      await invoiceRow("INV-1"),
      await remainingLines(db, "INV-1"),
    );
    expect(result).toEqual({
      offers: [{ id: combo.id, kind: "combo", name: "وجبة", amount_minor: 5_000 }],
      offers_minor: 5_000,
      before: {
        offers: [{ id: combo.id, kind: "combo", name: "وجبة", amount_minor: 10_000 }],
        manual_minor: 1_000,
      },
      extra: {
        client_name: "سامي",
        offers: [{ id: combo.id, kind: "combo", name: "وجبة", amount_minor: 10_000 }],
        manual_discount_minor: 1_000,
      },
    });
  });

  it("finds no offer once the deal no longer fits, deriving the manual part from the discount", async () => {
    const offer = await addOfferAt("2026-02-01T00:00:00.000Z", {
      kind: "quantity",
      name: "3 بسعر",
      rule: { product_id: "B", buy: 3, pay: 120 },
    });
    await insertInvoice(db, {
      id: "INV-1",
      number: 1001,
      created_at: SALE_TIME,
      discount_minor: 3_500,
      lines: [
        { product_id: "B", qty_milli: 3000, returned_qty_milli: 1000, unit_price_minor: 5_000 },
      ],
      extra: {
        order_no: 4,
        offers: [{ id: offer.id, kind: "quantity", name: "3 بسعر", amount_minor: 3_000 }],
      },
    });
    const result = await repriceOffers(
      db,
      await invoiceRow("INV-1"),
      await remainingLines(db, "INV-1"),
    );
    expect(result).toMatchObject({
      offers: [],
      offers_minor: 0,
      before: {
        offers: [{ id: offer.id, kind: "quantity", name: "3 بسعر", amount_minor: 3_000 }],
        manual_minor: 500,
      },
    });
  });

  it("ignores an offer created after the sale, even one that would have saved more", async () => {
    await insertInvoice(db, {
      id: "INV-1",
      number: 1001,
      created_at: SALE_TIME,
      discount_minor: 700,
      lines: [{ product_id: "A", qty_milli: 1000, unit_price_minor: 60_000 }],
      extra: { note: "x" },
    });
    await addOfferAt("2026-03-05T00:00:00.000Z", {
      kind: "price",
      name: "جديد",
      rule: { product_id: "A", percent: 50 },
      starts_at: "2026-01-01T00:00:00Z",
    });
    const result = await repriceOffers(
      db,
      await invoiceRow("INV-1"),
      await remainingLines(db, "INV-1"),
    );
    expect(result).toEqual({
      offers: [],
      offers_minor: 0,
      before: { offers: [], manual_minor: 700 },
      extra: { note: "x" },
    });
  });
});
