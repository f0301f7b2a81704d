import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf, refusalOfSync } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { actor, countRows, IMPORT_NOW, legacyFile } from "../testing/importTesting";
import { parseLegacyExport } from "./legacyExport";
import { importLegacyData } from "./legacyImport";

const driver = useHostDriver();
let db: DbHandle;
const act = actor(() => db);

const importFile = (parts: Record<string, unknown> = {}) =>
  importLegacyData(db, legacyFile(parts), { user_id: "OWNER", now: IMPORT_NOW });

const TABLES = [
  "products",
  "clients",
  "invoices",
  "invoice_lines",
  "debt_txns",
  "expenses",
  "stock_movements",
  "settings",
  "audit_log",
];

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

describe("importLegacyData", () => {
  it("writes shop, products, clients, invoices, debts and expenses and records the import", async () => {
    const stats = await importFile({
      products: [
        {
          id: "P1",
          name: "شاحن",
          sell: 25000,
          buy: 20000,
          dollar_price: 2,
          qty: 5,
          code: "C1",
          merchant_id: "M-7",
          created_at: "2025-06-01T10:00:00Z",
        },
        { id: "P2", name: "  " },
        { name: "بلا رقم" },
      ],
      clients: [
        { id: "CL1", name: "خالد", phone: "0944", balance: 999, merchant_id: "M-7" },
        { id: "CL2", name: "" },
      ],
      debt_txns: [
        {
          client_id: "CL1",
          type: "debt",
          amount: 1500,
          due_date: "2026-01-10",
          created_at: "2025-12-01T08:00:00Z",
        },
        { client_id: "CL1", type: "payment", amount: 500, note: "دفعة" },
        { client_id: "CL1", type: "debt", amount: 0 },
        { client_id: "GONE", type: "debt", amount: 100 },
      ],
      expenses: [
        {
          id: "E1",
          title: "إيجار",
          amount: 300000,
          category: "إيجار",
          recurrence: "monthly",
          merchant_id: "M-7",
          created_at: "2025-11-01T00:00:00Z",
        },
        { id: "E2", title: " " },
      ],
    });
    expect(stats).toEqual({
      products: 1,
      clients: 1,
      invoices: 0,
      voided: 0,
      debt_txns: 2,
      expenses: 1,
    });
    expect(
      await db.all(
        "SELECT id, code, price_minor, cost_minor, qty_milli, created_at, extra_json FROM products",
      ),
    ).toEqual([
      {
        id: "P1",
        code: "C1",
        price_minor: 2_500_000,
        cost_minor: 2_000_000,
        qty_milli: 5000,
        created_at: "2025-06-01T10:00:00.000Z",
        extra_json: '{"dollar_price":2}',
      },
    ]);
    expect(await db.all("SELECT id, name, phone, extra_json FROM clients")).toEqual([
      { id: "CL1", name: "خالد", phone: "0944", extra_json: "{}" },
    ]);
    expect(
      await db.all(
        "SELECT type, amount_minor, note, due_date, created_by, created_at FROM debt_txns ORDER BY id",
      ),
    ).toEqual([
      {
        type: "debt",
        amount_minor: 150_000,
        note: "من النظام القديم",
        due_date: "2026-01-10",
        created_by: "OWNER",
        created_at: "2025-12-01T08:00:00.000Z",
      },
      {
        type: "payment",
        amount_minor: -50_000,
        note: "دفعة",
        due_date: null,
        created_by: "OWNER",
        created_at: IMPORT_NOW,
      },
    ]);
    expect(
      await db.all("SELECT id, title, amount_minor, extra_json, created_at FROM expenses"),
    ).toEqual([
      {
        id: "E1",
        title: "إيجار",
        amount_minor: 30_000_000,
        extra_json: '{"recurrence":"monthly"}',
        created_at: "2025-11-01T00:00:00.000Z",
      },
    ]);
    const settings = Object.fromEntries(
      (
        await db.all<{ key: string; value_json: string }>("SELECT key, value_json FROM settings")
      ).map((row) => [row.key, JSON.parse(row.value_json)]),
    );
    expect(settings.shop).toMatchObject({
      name: "بقالة السلام",
      phone: "011 555",
      business_type: "retail",
      exchange_rate: 15000,
      footer: "شكرًا",
    });
    expect(settings.legacy_import).toEqual({
      merchant_id: "M-7",
      exported_at: "2025-12-31T21:00:00.000Z",
      imported_at: IMPORT_NOW,
      stats,
    });
    const [audit] = await db.all<{ entity_id: string; detail_json: string }>(
      "SELECT entity_id, detail_json FROM audit_log WHERE action = 'legacy_import'",
    );
    expect({ ...audit, detail_json: JSON.parse(audit.detail_json) }).toEqual({
      entity_id: "M-7",
      detail_json: stats,
    });
  });

  it("numbers invoices by the instant their time names, file order on ties, and the counter follows", async () => {
    const stats = await importFile({
      invoices: [
        { id: "LATE", created_at: "2026-01-02T08:00:00Z", total: 1 },
        { id: "SAME-1", created_at: "2026-01-01T08:00:00Z", total: 1 },
        // 07:00 UTC: earlier than 08:00Z though its text sorts later.
        { id: "ZONE", created_at: "2026-01-01T10:00:00+03:00", total: 1 },
        { id: "NO-TIME", created_at: "soon", total: 1 },
        { id: "SAME-2", created_at: "2026-01-01T08:00:00.000Z", total: 1 },
        { total: 5 },
      ],
    });
    expect(stats.invoices).toBe(5);
    expect(await db.all("SELECT number, id, created_at FROM invoices ORDER BY number")).toEqual([
      { number: 1001, id: "ZONE", created_at: "2026-01-01T07:00:00.000Z" },
      { number: 1002, id: "SAME-1", created_at: "2026-01-01T08:00:00.000Z" },
      { number: 1003, id: "SAME-2", created_at: "2026-01-01T08:00:00.000Z" },
      { number: 1004, id: "LATE", created_at: "2026-01-02T08:00:00.000Z" },
      { number: 1005, id: "NO-TIME", created_at: IMPORT_NOW },
    ]);
    expect(await db.all("SELECT value FROM counters WHERE name = 'invoice'")).toEqual([
      { value: 1005 },
    ]);
  });

  it("keeps void invoices void, payments it knows, known references only, and lines net of returns", async () => {
    await importFile({
      products: [{ id: "P1", name: "شاي", sell: 10 }],
      clients: [{ id: "CL1", name: "خالد" }],
      invoices: [
        {
          id: "I1",
          status: "Cancelled",
          payment: "bank",
          client_id: "CL1",
          client_name: "خالد",
          created_at: "2025-05-05T05:05:05Z",
          sub_total: 30,
          total: 27.5,
          disc_amt: 2.5,
          vat_rate: "5",
          profit: 4,
          items: [
            {
              product_id: "P1",
              name: "شاي",
              qty: 0,
              returned_qty: 2,
              price: 10,
              buy: 8,
              modifiers: [{ name: "سكر" }],
            },
            { product_id: "P1", name: "شاي", qty: 0, returned_qty: 0, price: 10 },
            {
              product_id: "OLD",
              name: "قهوة",
              code: "Q",
              unit: "كوب",
              qty: 1.5,
              returned_qty: -1,
              price: -3,
            },
          ],
        },
        {
          id: "I2",
          status: "paid",
          payment: "card",
          client_id: "NOBODY",
          void_reason: "x",
          voided_at: "2025-05-06T00:00:00Z",
        },
      ],
    });
    expect(
      await db.all(
        "SELECT id, number, status, payment, client_id, sub_total_minor, discount_minor, vat_rate_pct, total_minor, profit_minor, created_by, voided_at, voided_by, void_reason, extra_json FROM invoices ORDER BY number",
      ),
    ).toEqual([
      {
        id: "I1",
        number: 1001,
        status: "void",
        payment: "cash",
        client_id: "CL1",
        sub_total_minor: 3000,
        discount_minor: 250,
        vat_rate_pct: 5,
        total_minor: 2750,
        profit_minor: 400,
        created_by: "OWNER",
        voided_at: "2025-05-05T05:05:05.000Z",
        voided_by: "OWNER",
        void_reason: "ملغاة في النظام القديم",
        extra_json: '{"client_name":"خالد","legacy_payment":"bank","imported":true}',
      },
      {
        id: "I2",
        number: 1002,
        status: "posted",
        payment: "card",
        client_id: null,
        sub_total_minor: 0,
        discount_minor: 0,
        vat_rate_pct: 0,
        total_minor: 0,
        profit_minor: 0,
        created_by: "OWNER",
        voided_at: null,
        voided_by: null,
        void_reason: null,
        extra_json: '{"imported":true}',
      },
    ]);
    expect(
      await db.all(
        "SELECT position, product_id, name, code, unit, modifiers_json, qty_milli, returned_qty_milli, unit_price_minor, unit_cost_minor FROM invoice_lines ORDER BY position",
      ),
    ).toEqual([
      {
        position: 0,
        product_id: "P1",
        name: "شاي",
        code: null,
        unit: null,
        modifiers_json: '[{"name":"سكر"}]',
        qty_milli: 2000,
        returned_qty_milli: 2000,
        unit_price_minor: 1000,
        unit_cost_minor: 800,
      },
      {
        position: 2,
        product_id: null,
        name: "قهوة",
        code: "Q",
        unit: "كوب",
        modifiers_json: "[]",
        qty_milli: 1500,
        returned_qty_milli: 0,
        unit_price_minor: 0,
        unit_cost_minor: 0,
      },
    ]);
    // Imported invoices move no stock and write no debt or audit rows of their own.
    expect(
      await db.all(
        "SELECT action FROM audit_log WHERE action NOT IN ('product_create', 'legacy_import')",
      ),
    ).toEqual([]);
    expect(await countRows(db, ["stock_movements", "debt_txns"])).toEqual({
      stock_movements: 0,
      debt_txns: 0,
    });
  });

  it.each([
    [
      "a product id twice",
      {
        products: [
          { id: "P1", name: "أ" },
          { id: "P1", name: "ب" },
        ],
      },
      "تعذّر نقل الصنف «P1»: بياناته غير صالحة أو مكررة",
    ],
    [
      "a product the product action refuses",
      { products: [{ id: "P9", name: "أ", sell: "غالي" }] },
      "تعذّر نقل الصنف «P9»: سعر غير صحيح",
    ],
    [
      "a client id twice",
      {
        clients: [
          { id: "C1", name: "أ" },
          { id: "C1", name: "ب" },
        ],
      },
      "تعذّر نقل الزبون «C1»: رقمه مكرر في الملف",
    ],
    [
      "an invoice id twice",
      { invoices: [{ id: "I1" }, { id: "I1" }] },
      "تعذّر نقل الفاتورة «I1»: رقمها مكرر في الملف",
    ],
    [
      "an invoice amount beyond any till",
      { invoices: [{ id: "I7", total: 1e300 }] },
      "تعذّر نقل الفاتورة «I7»: مبلغ أو كمية غير صحيحة",
    ],
    [
      "a negative expense",
      { expenses: [{ id: "E1", title: "كهرباء", amount: -5 }] },
      "تعذّر نقل المصروف «E1»: مبلغ المصروف لا يكون بالسالب",
    ],
  ])(
    "%s refuses the whole file, naming the record, and leaves nothing",
    async (_case, parts, message) => {
      const failing = {
        products: [{ id: "FIRST", name: "أول", qty: 3 }],
        invoices: [{ id: "OK" }],
        ...parts,
      };
      expect(await refusalOf(importFile(failing))).toEqual({ code: "INVALID_FILE", message });
      expect(Object.values(await countRows(db, TABLES)).every((n) => n === 0)).toBe(true);
    },
  );

  it.each([
    ["products", "يوجد أصناف على هذا الجهاز. الاستيراد يتم على جهاز جديد فقط."],
    ["archived products", "يوجد أصناف على هذا الجهاز. الاستيراد يتم على جهاز جديد فقط."],
  ])("refuses a database that has %s", async (kind, message) => {
    const [product] = await act<Array<{ id: string }>>("insertProduct", { name: "قديم" });
    if (kind === "archived products") await act("deleteProduct", { id: product.id });
    expect(await refusalOf(importFile())).toEqual({ code: "NOT_EMPTY", message });
  });
});

describe("parseLegacyExport", () => {
  const text = (parts: Record<string, unknown>) => JSON.stringify(legacyFile(parts));
  it.each([
    ["version 1 as text", text({ version: "1" })],
    ["another format", text({ format: "other" })],
    ["no merchant id", text({ merchant: { name: "x" } })],
    ["not JSON", "{products: []"],
    ["JSON that is not an object", "[1]"],
  ])("refuses %s", (_case, body) => {
    expect(refusalOfSync(() => parseLegacyExport(body))).toEqual({
      code: "INVALID_FILE",
      message: "الملف ليس ملف تصدير من Dafrel",
    });
  });

  it("reads past a byte-order mark and drops prototype keys at every depth", async () => {
    const body =
      "\uFEFF" +
      text({
        products: [
          {
            id: "P1",
            name: "أ",
            __proto__: { polluted: true },
            constructor: "x",
            prototype: 1,
            colour: "red",
          },
        ],
      }).replace(
        '"name":"أ"',
        '"name":"أ","__proto__":{"polluted":true},"constructor":"x","prototype":1',
      );
    const document = parseLegacyExport(body);
    await importLegacyData(db, document, { user_id: "OWNER", now: IMPORT_NOW });
    expect(await db.all("SELECT extra_json FROM products")).toEqual([
      { extra_json: '{"colour":"red"}' },
    ]);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});
