import { beforeEach, describe, expect, it } from "vitest";
import { invoiceCode, TEST_INVOICE } from "../../domain/sales/invoiceCode";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import {
  insertClientRow,
  insertInvoice,
  insertUser,
  voidInvoice,
  type FixtureInvoice,
} from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import {
  MATCHING_CAP,
  SEARCH_RECENT,
  type BarcodeLookup,
  type InvoicePage,
} from "./invoiceQueries";

const driver = useHostDriver();
let db: DbHandle;
let now = "2026-03-01T09:00:00.000Z";
const act = <T>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "U1", now: () => now }) as Promise<T>;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T09:00:00.000Z";
});

const sale = (
  id: string,
  number: number,
  created_at: string,
  more: Partial<FixtureInvoice> = {},
): FixtureInvoice => ({
  id,
  number,
  created_at,
  lines: [{ name: "خبز", qty_milli: 1000, unit_price_minor: 500 }],
  ...more,
});

describe("getInvoice", () => {
  it("maps a row to display units with its lines, extra keys and offers", async () => {
    await insertUser(db, "U1", "سامر");
    await insertClientRow(db, "CL1", "أبو أحمد");
    await insertInvoice(db, {
      id: "INV-1001-AAA",
      number: 1001,
      created_at: "2026-03-01T08:00:00.000Z",
      payment: "debt",
      client_id: "CL1",
      discount_minor: 7_000,
      vat_rate_pct: 11,
      vat_minor: 1_234,
      rounding_step_minor: 50_000,
      rounding_minor: 66,
      lines: [
        {
          product_id: null,
          name: "شاورما",
          code: "210000010019",
          unit: "قطعة",
          qty_milli: 2500,
          returned_qty_milli: 500,
          unit_price_minor: 60_050,
          unit_cost_minor: 30_000,
          modifiers: [{ id: "m", name: "جبنة", price: 0.5 }],
        },
        { name: "بلا رمز", qty_milli: 1000, unit_price_minor: 0 },
      ],
      extra: {
        client_name: "أبو أحمد",
        order_no: 7,
        total: 1,
        status: "weird",
        items: "x",
        offers: [
          { id: "OF1", kind: "price", name: "خصم", amount_minor: 5_000 },
          { id: "", amount_minor: 3 },
        ],
        manual_discount_minor: 2_000,
      },
    });
    const invoice = await act<InvoiceRecord>("getInvoice", { id: "INV-1001-AAA" });
    expect(invoice).toEqual({
      client_name: "أبو أحمد",
      order_no: 7,
      manual_discount_minor: 2_000,
      id: "INV-1001-AAA",
      number: 1001,
      merchant_id: "local",
      client_id: "CL1",
      items: [
        {
          id: "INV-1001-AAA/L0",
          code: "210000010019",
          name: "شاورما",
          unit: "قطعة",
          qty: 2,
          returned_qty: 0.5,
          price: 600.5,
          buy: 300,
          modifiers: [{ id: "m", name: "جبنة", price: 0.5 }],
        },
        {
          id: "INV-1001-AAA/L1",
          code: "",
          name: "بلا رمز",
          qty: 1,
          returned_qty: 0,
          price: 0,
          buy: 0,
          modifiers: [],
        },
      ],
      sub_total: 1501.25,
      disc_pct: 0,
      disc_amt: 70,
      vat_rate: 11,
      vat_amt: 12.34,
      total_before_rounding: 1443.59,
      rounding_step: 500,
      rounding_amount: 0.66,
      total: 1444.25,
      profit: 681.91,
      notes: "",
      payment: "debt",
      status: "debt",
      created_by_name: "سامر",
      created_at: "2026-03-01T08:00:00.000Z",
      offers: [{ id: "OF1", kind: "price", name: "خصم", amount_minor: 5_000, amount: 50 }],
      manual_disc: 20,
    });
  });

  it("answers null for an unknown id and leaves the creator's name out when the user is unknown", async () => {
    await insertInvoice(db, sale("INV-1", 1001, now, { created_by: "gone" }));
    expect(await act("getInvoice", { id: "INV-404" })).toBeNull();
    expect(await act("getInvoice", {})).toBeNull();
    const invoice = await act<InvoiceRecord>("getInvoice", { id: "INV-1" });
    expect(invoice).not.toHaveProperty("created_by_name");
    expect(invoice).not.toHaveProperty("offers");
    expect(invoice).not.toHaveProperty("voided_at");
  });

  it.each<[string, Partial<FixtureInvoice>, boolean, string]>([
    ["a cash sale", {}, false, "paid"],
    ["a credit sale", { payment: "debt" }, false, "debt"],
    [
      "a fully returned sale",
      { lines: [{ qty_milli: 2000, returned_qty_milli: 2000, unit_price_minor: 100 }] },
      false,
      "returned",
    ],
    [
      "a partly returned credit sale",
      {
        payment: "debt",
        lines: [{ qty_milli: 2000, returned_qty_milli: 1000, unit_price_minor: 100 }],
      },
      false,
      "debt",
    ],
    [
      "a void sale",
      { lines: [{ qty_milli: 2000, returned_qty_milli: 2000, unit_price_minor: 100 }] },
      true,
      "void",
    ],
  ])("gives %s the status %s", async (_label, more, voided, status) => {
    await insertClientRow(db, "CL1", "زبون");
    await insertInvoice(
      db,
      sale("INV-S", 1001, now, { client_id: more.payment === "debt" ? "CL1" : null, ...more }),
    );
    if (voided) await voidInvoice(db, "INV-S", now, "خطأ");
    const invoice = await act<InvoiceRecord>("getInvoice", { id: "INV-S" });
    expect(invoice.status).toBe(status);
    if (voided) expect(invoice).toMatchObject({ voided_at: now, void_reason: "خطأ" });
  });

  it("shows a fully returned line with quantity 0 and its returned quantity", async () => {
    await insertInvoice(
      db,
      sale("INV-R", 1001, now, {
        lines: [{ qty_milli: 1500, returned_qty_milli: 1500, unit_price_minor: 100 }],
      }),
    );
    const invoice = await act<InvoiceRecord>("getInvoice", { id: "INV-R" });
    expect(invoice.items[0]).toMatchObject({ qty: 0, returned_qty: 1.5 });
  });
});

describe("getInvoices", () => {
  it("answers every invoice newest first with its own lines in order", async () => {
    await insertInvoice(
      db,
      sale("INV-A", 1001, "2026-02-01T10:00:00.000Z", {
        lines: [
          { name: "أ1", qty_milli: 1000, unit_price_minor: 1 },
          { name: "أ2", qty_milli: 1000, unit_price_minor: 1 },
        ],
      }),
    );
    await insertInvoice(db, sale("INV-B", 1003, "2026-02-02T10:00:00.000Z"));
    await insertInvoice(db, sale("INV-C", 1002, "2026-02-02T10:00:00.000Z"));
    const invoices = await act<InvoiceRecord[]>("getInvoices");
    expect(invoices.map((i) => i.id)).toEqual(["INV-B", "INV-C", "INV-A"]);
    expect(invoices[2].items.map((item) => item.name)).toEqual(["أ1", "أ2"]);
    expect(invoices[0].items).toHaveLength(1);
  });
});

describe("findInvoiceByBarcode", () => {
  const first = sale("INV-1001-K3Z", 1001, "2026-03-01T08:00:00.000Z");

  it("opens the invoice of a scanned receipt", async () => {
    await insertInvoice(db, first);
    const found = await act<BarcodeLookup>("findInvoiceByBarcode", { code: invoiceCode(first) });
    expect(found).toMatchObject({ replaced: false, invoice: { id: "INV-1001-K3Z", number: 1001 } });
  });

  it("reads a code typed with Arabic-Indic digits", async () => {
    await insertInvoice(db, first);
    const typed = invoiceCode(first).replace(/\d/g, (d) =>
      String.fromCodePoint(0x0660 + Number(d)),
    );
    expect(await act<BarcodeLookup>("findInvoiceByBarcode", { code: ` ${typed} ` })).toMatchObject({
      invoice: { id: first.id },
    });
  });

  it("follows an invoice amended twice to its third version", async () => {
    await insertInvoice(db, { ...first, extra: { amended_by: "INV-1001-K3Z-2" } });
    await insertInvoice(
      db,
      sale("INV-1001-K3Z-2", 1002, first.created_at, {
        extra: { amends: first.id, amended_by: "INV-1001-K3Z-3" },
      }),
    );
    await insertInvoice(
      db,
      sale("INV-1001-K3Z-3", 1003, first.created_at, {
        extra: { amends: "INV-1001-K3Z-2", revision: 3 },
      }),
    );
    const found = await act<BarcodeLookup>("findInvoiceByBarcode", { code: invoiceCode(first) });
    expect(found).toMatchObject({
      replaced: true,
      invoice: { id: "INV-1001-K3Z-3", number: 1003, revision: 3 },
    });
  });

  it("stops at the last revision that exists", async () => {
    await insertInvoice(db, { ...first, extra: { amended_by: "INV-MISSING" } });
    expect(
      await act<BarcodeLookup>("findInvoiceByBarcode", { code: invoiceCode(first) }),
    ).toMatchObject({
      replaced: false,
      invoice: { id: first.id },
    });
  });

  it("answers the test receipt whatever the database holds", async () => {
    await insertInvoice(db, sale("INV-0", 0, now));
    expect(await act("findInvoiceByBarcode", { code: invoiceCode(TEST_INVOICE) })).toEqual({
      test: true,
    });
  });

  it.each([
    ["check digits of another id", () => invoiceCode({ id: "INV-1001-OTHER", number: 1001 })],
    ["a number that no invoice holds", () => invoiceCode({ id: "INV-1001-K3Z", number: 1002 })],
    ["a product code", () => "6291041500213"],
    ["no code", () => undefined],
  ])("answers null for %s", async (_label, code) => {
    await insertInvoice(db, first);
    expect(invoiceCode({ id: "INV-1001-OTHER", number: 1001 })).not.toBe(invoiceCode(first));
    expect(await act("findInvoiceByBarcode", { code: code() })).toBeNull();
  });
});

describe("listInvoices", () => {
  /** Many invoices in one statement, numbered 1 … count, an hour apart before `now`. */
  async function manyInvoices(count: number) {
    await db.run(
      `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < ?)
       INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct, vat_minor,
         rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at)
       SELECT 'INV-BULK-' || n, n, 'posted', 'cash', 100, 0, 0, 0, 0, 0, 100, 0, 'U1',
         strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01T00:00:00Z', '+' || n || ' minutes') FROM seq`,
      [count],
    );
  }

  it.each<[unknown, number]>([
    [5000, 2000],
    [-3, 1],
    [undefined, 200],
    [0, 200],
    ["abc", 200],
    [7.9, 7],
  ])("reads a page of limit %j as %i invoices", async (limit, size) => {
    await manyInvoices(2001);
    const page = await act<InvoicePage>("listInvoices", { limit });
    expect(page.invoices).toHaveLength(size);
    expect(page.invoices[0].id).toBe("INV-BULK-2001");
    expect(page).toMatchObject({ total: 2001, matching: 2001 });
  });

  const newestFour = ["INV-1004-DDD", "INV-1003-CCC", "INV-1002-BBB", "INV-1001-AAA"];
  it.each<[string, Record<string, unknown>, string[]]>([
    ["the day list", { limit: 2, today: true }, newestFour.slice(0, 3)],
    ["a list since a time", { limit: 1, since: "2026-02-28T00:00:00.000Z" }, newestFour],
    ["a search", { query: "INV-" }, newestFour],
  ])(
    "answers in %s the same records as single reads, each with its own lines",
    async (_label, payload, ids) => {
      await insertUser(db, "U1", "سامر");
      await insertClientRow(db, "CL1", "أبو أحمد");
      const twoLines = [
        {
          name: "شاي",
          qty_milli: 2000,
          unit_price_minor: 300,
          modifiers: [{ id: "m", name: "سكر", price: 0 }],
        },
        {
          product_id: null,
          name: "كعك",
          code: "77",
          unit: "كيلو",
          qty_milli: 500,
          returned_qty_milli: 500,
          unit_price_minor: 900,
        },
      ];
      await insertInvoice(
        db,
        sale("INV-1001-AAA", 1001, "2026-02-28T10:00:00.000Z", { lines: twoLines }),
      );
      // Two invoices of the same moment: the number decides their order.
      await insertInvoice(
        db,
        sale("INV-1003-CCC", 1003, "2026-03-01T08:00:00.000Z", {
          payment: "debt",
          client_id: "CL1",
          lines: [],
        }),
      );
      await insertInvoice(
        db,
        sale("INV-1002-BBB", 1002, "2026-03-01T08:00:00.000Z", {
          lines: [...twoLines].reverse(),
          extra: { order_no: 4 },
        }),
      );
      await insertInvoice(db, sale("INV-1004-DDD", 1004, "2026-03-01T08:30:00.000Z"));
      await voidInvoice(db, "INV-1004-DDD", "2026-03-01T08:45:00.000Z", "خطأ");

      const page = await act<InvoicePage>("listInvoices", payload);
      expect(page.invoices.map((invoice) => invoice.id)).toEqual(ids);
      for (const invoice of page.invoices)
        expect(invoice).toEqual(await act("getInvoice", { id: invoice.id }));
    },
  );

  it("finds an invoice older than the searched stretch by its number, the start of its id and its debtor, not by a part of them", async () => {
    await insertClientRow(db, "CL1", "Rami_Store");
    await insertInvoice(
      db,
      sale("INV-0777-OLD", 77_777_777, "2024-01-01T10:00:00.000Z", {
        payment: "debt",
        client_id: "CL1",
        extra: { client_name: "سامي" },
      }),
    );
    await manyInvoices(SEARCH_RECENT);
    const found = async (query: string) =>
      (await act<InvoicePage>("listInvoices", { query, limit: 5 })).invoices.map((i) => i.id);
    for (const query of ["77777777", "inv-0777", "rami"])
      expect(await found(query)).toContain("INV-0777-OLD");
    for (const query of ["0777-OLD", "7777777", "سامي"]) expect(await found(query)).toEqual([]);
  });

  it("stops counting matches at the cap and still answers the page", async () => {
    await manyInvoices(MATCHING_CAP + 5);
    const page = await act<InvoicePage>("listInvoices", { query: "BULK", limit: 3 });
    expect(page.invoices.map((invoice) => invoice.id)).toEqual([
      "INV-BULK-10005",
      "INV-BULK-10004",
      "INV-BULK-10003",
    ]);
    expect(page).toMatchObject({ total: MATCHING_CAP + 5, matching: MATCHING_CAP });
  });

  describe("search", () => {
    beforeEach(async () => {
      await insertClientRow(db, "CL1", "Rami_Store");
      await insertInvoice(
        db,
        sale("INV-1001-AAA", 1001, "2026-02-01T10:00:00.000Z", {
          extra: { client_name: "خصم 50%" },
        }),
      );
      await insertInvoice(
        db,
        sale("INV-1002-BBB", 1002, "2026-02-02T10:00:00.000Z", {
          extra: { client_name: "50 ليرة" },
        }),
      );
      await insertInvoice(
        db,
        sale("INV-1003-CCC", 1003, "2026-02-03T10:00:00.000Z", {
          payment: "debt",
          client_id: "CL1",
        }),
      );
      await insertInvoice(
        db,
        sale("INV-1004-DDD", 1004, "2026-02-04T10:00:00.000Z", {
          extra: { client_name: "RamiXStore" },
        }),
      );
      await insertInvoice(
        db,
        sale("INV-2105-EEE", 2105, "2026-02-05T10:00:00.000Z", {
          extra: { client_name: "back\\slash" },
        }),
      );
    });

    it.each<[string, string[]]>([
      ["%", ["INV-1001-AAA"]],
      ["50%", ["INV-1001-AAA"]],
      ["_", ["INV-1003-CCC"]],
      ["rami_store", ["INV-1003-CCC"]],
      ["\\", ["INV-2105-EEE"]],
      ["50", ["INV-1002-BBB", "INV-1001-AAA"]],
      ["ccc", ["INV-1003-CCC"]],
      ["210", ["INV-2105-EEE"]],
      ["  ليرة ", ["INV-1002-BBB"]],
      ["لا شيء", []],
    ])("%j finds %j", async (query, ids) => {
      const page = await act<InvoicePage>("listInvoices", { query, today: true });
      expect(page.invoices.map((i) => i.id)).toEqual(ids);
      expect(page).toMatchObject({ total: 5, matching: ids.length });
    });

    it("finds a typed name holding quotes, which its stored text escapes", async () => {
      await insertInvoice(
        db,
        sale("INV-1005-FFF", 1005, "2026-02-06T10:00:00.000Z", {
          extra: { client_name: 'مطعم "الشام"' },
        }),
      );
      const page = await act<InvoicePage>("listInvoices", { query: '"الشام"' });
      expect(page.invoices.map((i) => i.id)).toEqual(["INV-1005-FFF"]);
    });

    it("counts every match while answering only the page", async () => {
      const page = await act<InvoicePage>("listInvoices", { query: "INV-", limit: 2 });
      expect(page.invoices.map((i) => i.id)).toEqual(["INV-2105-EEE", "INV-1004-DDD"]);
      expect(page).toMatchObject({ total: 5, matching: 5 });
    });
    describe("typed without marks, with loose hamza forms or other digits", () => {
      beforeEach(async () => {
        await insertClientRow(db, "CL2", "مُصْطَفَى الحلبي");
        await insertInvoice(
          db,
          sale("INV-1006-GGG", 1006, "2026-02-06T10:00:00.000Z", {
            extra: { client_name: "أحمد إسماعيل" },
          }),
        );
        await insertInvoice(
          db,
          sale("INV-1007-HHH", 1007, "2026-02-07T10:00:00.000Z", {
            extra: { client_name: "مكتبة مُحَمَّد" },
          }),
        );
        await insertInvoice(
          db,
          sale("INV-1008-JJJ", 1008, "2026-02-08T10:00:00.000Z", {
            payment: "debt",
            client_id: "CL2",
          }),
        );
      });

      it.each<[string, string[]]>([
        ["احمد اسماعيل", ["INV-1006-GGG"]],
        ["أحمد", ["INV-1006-GGG"]],
        ["مكتبه محمد", ["INV-1007-HHH"]],
        ["مصطفي", ["INV-1008-JJJ"]],
        ["٢١٠٥", ["INV-2105-EEE"]],
        ["۱۰۰۸", ["INV-1008-JJJ"]],
        ["inv-١٠٠٧", ["INV-1007-HHH"]],
        ["RAMIX", ["INV-1004-DDD"]],
      ])("%j finds %j", async (query, ids) => {
        const page = await act<InvoicePage>("listInvoices", { query });
        expect(page.invoices.map((i) => i.id)).toEqual(ids);
        expect(page.matching).toBe(ids.length);
      });

      it("finds names written or changed after its first search", async () => {
        expect((await act<InvoicePage>("listInvoices", { query: "مؤمن" })).invoices).toEqual([]);
        await insertInvoice(
          db,
          sale("INV-1009-KKK", 1009, "2026-02-09T10:00:00.000Z", {
            extra: { client_name: "مُؤْمِن" },
          }),
        );
        await act("updateClient", { id: "CL2", upd: { name: "هيئة الإغاثة" } });
        const found = async (query: string) =>
          (await act<InvoicePage>("listInvoices", { query })).invoices.map((i) => i.id);
        expect(await found("مومن")).toEqual(["INV-1009-KKK"]);
        expect(await found("هييه الاغاثه")).toEqual(["INV-1008-JJJ"]);
        expect(await found("مصطفي")).toEqual([]);
      });
    });
  });

  describe("day mark", () => {
    const local = (day: number, hour: number, minute = 0) =>
      new Date(2026, 2, day, hour, minute).toISOString();

    beforeEach(async () => {
      now = local(10, 12);
      await insertInvoice(db, sale("OLD-1", 1001, local(8, 12)));
      await insertInvoice(db, sale("OLD-2", 1002, local(9, 12)));
      await insertInvoice(db, sale("EARLY", 1003, local(10, 3, 59)));
      await insertInvoice(db, sale("DAY-1", 1004, local(10, 4)));
      await insertInvoice(db, sale("DAY-2", 1005, local(10, 11)));
    });

    it("adds every invoice of the current business day beyond the limit", async () => {
      const page = await act<InvoicePage>("listInvoices", { limit: 1, today: true });
      expect(page.invoices.map((i) => i.id)).toEqual(["DAY-2", "DAY-1"]);
    });

    it("adds the invoices since a given time", async () => {
      const page = await act<InvoicePage>("listInvoices", { limit: 1, since: local(9, 12) });
      expect(page.invoices.map((i) => i.id)).toEqual(["DAY-2", "DAY-1", "EARLY", "OLD-2"]);
    });

    it("ignores the day mark when searching", async () => {
      const page = await act<InvoicePage>("listInvoices", { limit: 1, today: true, query: "OLD" });
      expect(page.invoices.map((i) => i.id)).toEqual(["OLD-2"]);
      expect(page.matching).toBe(2);
    });
  });
});
