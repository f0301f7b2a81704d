import { beforeEach, describe, expect, it } from "vitest";
import type { OfferListItem, OfferRecord } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { databaseRows } from "../../test/databaseRows";
import { refusalOf } from "../../test/refusal";
import { insertProduct } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";

const driver = useHostDriver();
let db: DbHandle;
let now: string;
const act = <T>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => now }) as Promise<T>;

const refusal = (action: string, payload: unknown) => refusalOf(act(action, payload), action);

const count = async (sql: string) => (await db.all<{ n: number }>(sql))[0].n;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T09:00:00.000Z";
  await insertProduct(db, { id: "A", name: "شاورما", price_minor: 60_000 });
  await insertProduct(db, { id: "B", name: "كولا", price_minor: 5_000 });
  await insertProduct(db, { id: "OLD", name: "قديم", price_minor: 5_000, archived: true });
  await insertProduct(db, {
    id: "RAW",
    name: "طحين",
    price_minor: 5_000,
    extra: { raw_material: true },
  });
});

const tenPercentOnA = {
  kind: "price",
  name: "خصم الشاورما",
  rule: { product_id: "A", percent: 10 },
};

describe("addOffer", () => {
  it.each<[string, unknown, unknown]>([
    ["price", { product_id: "A", price: "550.5" }, { product_id: "A", price_minor: 55_050 }],
    [
      "price by percent",
      { product_id: "A", percent: "12.5", price: 1 },
      { product_id: "A", percent: 12.5 },
    ],
    [
      "price with an empty percent",
      { product_id: "A", percent: "", price: 500 },
      { product_id: "A", price_minor: 50_000 },
    ],
    [
      "quantity free",
      { product_id: "B", buy: 2, free: "1", pay: 3 },
      { product_id: "B", buy_milli: 2000, free_milli: 1000 },
    ],
    [
      "quantity with a null free",
      { product_id: "B", buy: 2.5, free: null, pay: 100 },
      { product_id: "B", buy_milli: 2500, pay_minor: 10_000 },
    ],
    [
      "combo",
      {
        items: [
          { product_id: "A", qty: 1 },
          { product_id: "B", qty: 2 },
        ],
        price: 650,
      },
      {
        items: [
          { product_id: "A", qty_milli: 1000 },
          { product_id: "B", qty_milli: 2000 },
        ],
        price_minor: 65_000,
      },
    ],
    [
      "invoice amount",
      { min_total: 1000, amount: 25.25 },
      { min_total_minor: 100_000, amount_minor: 2_525 },
    ],
  ])(
    "stores a %s rule from pounds and units in minor and milli units",
    async (kind, rule, stored) => {
      const offer = await act<OfferRecord>("addOffer", {
        kind: kind.split(" ")[0],
        name: "عرض",
        rule,
      });
      expect(offer.rule).toEqual(stored);
      const [row] = await db.all<{ rule_json: string }>(
        "SELECT rule_json FROM offers WHERE id = ?",
        [offer.id],
      );
      expect(JSON.parse(row.rule_json)).toEqual(stored);
    },
  );

  it("stores the offer with a tidy name, UTC times, its author and an audit row", async () => {
    const offer = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      name: `  خصم \n\t الشاورما  ${"ا".repeat(100)}`,
      starts_at: "2026-03-05T10:00:00+03:00",
      ends_at: "2026-04-01",
    });
    expect(offer).toMatchObject({
      kind: "price",
      starts_at: "2026-03-05T07:00:00.000Z",
      ends_at: "2026-04-01T00:00:00.000Z",
      stopped_at: null,
      created_at: now,
    });
    expect(offer.id).toMatch(/^OF[0-9A-F]{12}$/);
    expect(Array.from(offer.name)).toHaveLength(80);
    expect(offer.name.startsWith("خصم الشاورما ا")).toBe(true);
    const [row] = await db.all("SELECT created_by, replaces FROM offers WHERE id = ?", [offer.id]);
    expect(row).toEqual({ created_by: "OWNER", replaces: null });
    const audits = await db.all<{
      action: string;
      entity: string;
      entity_id: string;
      user_id: string;
      detail_json: string;
    }>("SELECT action, entity, entity_id, user_id, detail_json FROM audit_log");
    expect(audits).toHaveLength(1);
    expect(audits[0]).toMatchObject({
      action: "offer_add",
      entity: "offer",
      entity_id: offer.id,
      user_id: "OWNER",
    });
    expect(JSON.parse(audits[0].detail_json)).toEqual({
      kind: "price",
      name: offer.name,
      rule: { product_id: "A", percent: 10 },
      starts_at: "2026-03-05T07:00:00.000Z",
      ends_at: "2026-04-01T00:00:00.000Z",
      replaces: null,
    });
  });

  it("starts now without a start and runs until stopped without an end", async () => {
    const offer = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      starts_at: "",
      ends_at: null,
    });
    expect(offer).toMatchObject({ starts_at: now, ends_at: null });
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["an unknown kind", { kind: "gift" }, "INVALID_OFFER", "نوع العرض غير معروف"],
    ["a blank name", { name: " \n " }, "INVALID_OFFER", "اكتب اسم العرض"],
    ["a start that is no date", { starts_at: "tomorrow" }, "INVALID_OFFER", "التاريخ غير صحيح"],
    [
      "an end on a day that does not exist",
      { ends_at: "2026-02-30T00:00:00Z" },
      "INVALID_OFFER",
      "التاريخ غير صحيح",
    ],
    [
      "a start given as a number",
      { starts_at: 1772355600000 },
      "INVALID_OFFER",
      "التاريخ غير صحيح",
    ],
    [
      "an end at the start",
      { starts_at: "2026-03-05T00:00:00Z", ends_at: "2026-03-05T00:00:00Z" },
      "INVALID_OFFER",
      "ينتهي العرض بعد أن يبدأ",
    ],
    [
      "an end already past",
      { starts_at: "2026-02-01T00:00:00Z", ends_at: "2026-03-01T08:59:59Z" },
      "INVALID_OFFER",
      "تاريخ النهاية مضى",
    ],
    [
      "an archived product",
      { rule: { product_id: "OLD", percent: 10 } },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
    [
      "a raw material",
      { rule: { product_id: "RAW", percent: 10 } },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
    [
      "a special price at today's price",
      { rule: { product_id: "A", price: 600 } },
      "NO_SAVING",
      "سعر العرض ليس أقل من سعر شاورما الآن",
    ],
    [
      "a combo that saves nothing",
      {
        kind: "combo",
        rule: {
          items: [
            { product_id: "A", qty: 1 },
            { product_id: "B", qty: 1 },
          ],
          price: 650,
        },
      },
      "NO_SAVING",
      "سعر المجموعة ليس أقل من أسعار أصنافها الآن",
    ],
  ])("refuses %s and stores nothing", async (_label, change, code, message) => {
    expect(await refusal("addOffer", { ...tenPercentOnA, ...change })).toEqual({ code, message });
    expect(await count("SELECT COUNT(*) AS n FROM offers")).toBe(0);
    expect(await count("SELECT COUNT(*) AS n FROM audit_log")).toBe(0);
  });
});

describe("addOffer with mistyped numbers", () => {
  const combo = (qty: unknown, price: unknown) => ({
    items: [
      { product_id: "A", qty },
      { product_id: "B", qty: 1 },
    ],
    price,
  });

  it.each<[string, string, Record<string, unknown>, string]>([
    [
      "a special price that is no number",
      "price",
      { product_id: "A", price: "abc" },
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a special price left empty",
      "price",
      { product_id: "A", price: "" },
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a percent written in hexadecimal",
      "price",
      { product_id: "A", percent: "0x10" },
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a quantity deal's pay that is no number",
      "quantity",
      { product_id: "B", buy: 2, pay: "abc" },
      "اكتب سعر الكمية",
    ],
    [
      "a quantity deal's pay beyond exact integers",
      "quantity",
      { product_id: "B", buy: 2, pay: 1e17 },
      "اكتب سعر الكمية",
    ],
    [
      "a quantity deal's count that is no number",
      "quantity",
      { product_id: "B", buy: "abc", pay: 1 },
      "اكتب الكمية",
    ],
    [
      "a free count that is no number",
      "quantity",
      { product_id: "B", buy: 2, free: "abc" },
      "اكتب كم يأخذ ببلاش",
    ],
    ["a combo price that is no number", "combo", combo(1, "abc"), "اكتب سعر المجموعة"],
    ["a combo quantity that is no number", "combo", combo("abc", 100), "اكتب كمية شاورما"],
    [
      "an invoice minimum that is no number",
      "invoice",
      { min_total: "abc", amount: 10 },
      "اكتب أقل مبلغ للفاتورة",
    ],
    [
      "an invoice amount that is no number",
      "invoice",
      { min_total: 100, amount: "abc" },
      "اكتب نسبة الخصم أو مبلغه",
    ],
  ])("refuses %s and leaves every row as it was", async (_label, kind, rule, message) => {
    const before = await databaseRows(db);
    expect(await refusal("addOffer", { kind, name: "عرض", rule })).toEqual({
      code: "INVALID_OFFER",
      message,
    });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("reads an invoice offer without a minimum as one for every invoice", async () => {
    const offer = await act<OfferRecord>("addOffer", {
      kind: "invoice",
      name: "عرض",
      rule: { min_total: "", amount: "٢٥" },
    });
    expect(offer.rule).toEqual({ min_total_minor: 0, amount_minor: 2_500 });
  });
});

describe("stopping and replacing", () => {
  it("stops a running offer once", async () => {
    const offer = await act<OfferRecord>("addOffer", tenPercentOnA);
    now = "2026-03-02T09:00:00.000Z";
    expect(await act<OfferRecord>("stopOffer", { id: offer.id })).toMatchObject({
      id: offer.id,
      stopped_at: now,
    });
    const [audit] = await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = 'offer_stop'",
    );
    expect(JSON.parse(audit.detail_json)).toEqual({ name: "خصم الشاورما", why: "stop" });
    expect(await refusal("stopOffer", { id: offer.id })).toEqual({
      code: "OFFER_OVER",
      message: "العرض منتهٍ من قبل",
    });
  });

  it("refuses to stop an offer that ended yesterday, and an unknown one", async () => {
    const offer = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      ends_at: "2026-03-02T00:00:00.000Z",
    });
    now = "2026-03-03T09:00:00.000Z";
    expect(await refusal("stopOffer", { id: offer.id })).toEqual({
      code: "OFFER_OVER",
      message: "العرض منتهٍ من قبل",
    });
    expect(await refusal("stopOffer", { id: "OF000000000000" })).toEqual({
      code: "NOT_FOUND",
      message: "العرض غير موجود",
    });
  });

  it("stops a scheduled offer", async () => {
    const offer = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      starts_at: "2026-04-01T00:00:00Z",
    });
    expect(await act<OfferRecord>("stopOffer", { id: offer.id })).toMatchObject({
      stopped_at: now,
    });
  });

  it("replaces an offer: the old one stops now and the new one names it", async () => {
    const old = await act<OfferRecord>("addOffer", tenPercentOnA);
    now = "2026-03-02T09:00:00.000Z";
    const replacement = await act<OfferRecord>("replaceOffer", {
      id: old.id,
      ...tenPercentOnA,
      rule: { product_id: "A", percent: 15 },
    });
    expect(replacement).toMatchObject({ starts_at: now, rule: { product_id: "A", percent: 15 } });
    const list = await act<OfferListItem[]>("getOffers");
    expect(list.map((o) => [o.id, o.state, o.replaces])).toEqual([
      [replacement.id, "active", old.id],
      [old.id, "stopped", null],
    ]);
    const [audit] = await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = 'offer_stop'",
    );
    expect(JSON.parse(audit.detail_json)).toEqual({ name: "خصم الشاورما", why: "replaced" });
  });

  it("leaves the old offer running when its replacement is invalid", async () => {
    const old = await act<OfferRecord>("addOffer", tenPercentOnA);
    expect(
      await refusal("replaceOffer", {
        id: old.id,
        ...tenPercentOnA,
        rule: { product_id: "A", percent: 120 },
      }),
    ).toEqual({
      code: "INVALID_OFFER",
      message: "اكتب سعر العرض أو نسبة خصم صحيحة",
    });
    expect(await db.all("SELECT id, stopped_at FROM offers")).toEqual([
      { id: old.id, stopped_at: null },
    ]);
    expect(await count("SELECT COUNT(*) AS n FROM audit_log")).toBe(1);
  });
});

describe("reading offers", () => {
  it("lists current and scheduled offers oldest first for the till, and every offer newest first with its state", async () => {
    const running = await act<OfferRecord>("addOffer", { ...tenPercentOnA, name: "ساري" });
    now = "2026-03-01T09:00:01.000Z";
    const scheduled = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      name: "لاحق",
      starts_at: "2026-03-10T00:00:00Z",
    });
    const ending = await act<OfferRecord>("addOffer", {
      ...tenPercentOnA,
      name: "ينتهي",
      ends_at: "2026-03-02T00:00:00Z",
    });
    const stopped = await act<OfferRecord>("addOffer", { ...tenPercentOnA, name: "موقوف" });
    await act("stopOffer", { id: stopped.id });
    now = "2026-03-02T00:00:00.000Z";

    const active = await act<OfferRecord[]>("getActiveOffers");
    expect(active.map((o) => o.name)).toEqual(["ساري", "لاحق"]);
    expect(active[0]).toEqual({
      id: running.id,
      kind: "price",
      name: "ساري",
      rule: { product_id: "A", percent: 10 },
      starts_at: "2026-03-01T09:00:00.000Z",
      ends_at: null,
      stopped_at: null,
      created_at: "2026-03-01T09:00:00.000Z",
    });

    const all = await act<OfferListItem[]>("getOffers");
    expect(all.map((o) => [o.id, o.state])).toEqual([
      [stopped.id, "stopped"],
      [ending.id, "ended"],
      [scheduled.id, "scheduled"],
      [running.id, "active"],
    ]);
  });

  it("reads an unreadable rule as an empty rule", async () => {
    await db.run(
      "INSERT INTO offers (id, kind, name, rule_json, starts_at, created_by, created_at) VALUES ('OFX', 'price', 'x', 'not json', ?, 'U', ?)",
      [now, now],
    );
    const [offer] = await act<OfferRecord[]>("getActiveOffers");
    expect(offer.rule).toEqual({});
  });
});
