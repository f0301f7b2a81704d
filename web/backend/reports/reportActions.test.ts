import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import {
  insertInvoice,
  insertUser,
  voidInvoice,
  type FixtureInvoice,
} from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { SalesReport } from "./reportForUi";

// The page and SQLite read local time in the same zone; one without clock changes, one with.
const ZONES = ["Asia/Damascus", "Europe/Berlin"];

/** An instant written as local wall-clock time, "YYYY-MM-DD HH:MM", in the zone under test. */
function local(text: string): string {
  const [day, time] = text.split(" ");
  const [y, m, d] = day.split("-").map(Number);
  const [hh, mm] = time.split(":").map(Number);
  return new Date(y, m - 1, d, hh, mm).toISOString();
}

describe.each(ZONES)("reports in %s", (zone) => {
  const driver = useHostDriver({ env: { TZ: zone } });
  let savedZone: string | undefined;
  beforeAll(() => {
    savedZone = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });

  let db: DbHandle;
  let now: string;
  let numbers = 1000;
  const act = <T>(action: string, payload: unknown = {}) =>
    runAction(db, action, payload, { user_id: "OWNER", now: () => now }) as Promise<T>;
  const report = (payload: Record<string, unknown>) => act<SalesReport>("getReport", payload);

  beforeEach(async () => {
    db = await openMigratedDatabase(driver);
    now = local("2026-03-31 12:00");
    await insertUser(db, "U1", "سامي");
    await insertUser(db, "U2", "ريم");
  });

  /** One invoice of one line of a unit at `price_minor`, at a local time. */
  const sale = (id: string, at: string, priceMinor: number, more: Partial<FixtureInvoice> = {}) =>
    insertInvoice(db, {
      id,
      number: ++numbers,
      created_at: local(at),
      lines: [
        { product_id: null, name: `صنف ${id}`, qty_milli: 1000, unit_price_minor: priceMinor },
      ],
      created_by: "U1",
      ...more,
    });

  const expense = (payload: Record<string, unknown>, at: string) =>
    act("insertExpense", { amount: 100, ...payload, created_at: local(at) });

  it("counts a sale at 02:30 for the business day before, under its 23rd hour", async () => {
    await sale("LATE", "2026-03-11 02:30", 5000);
    await sale("MORNING", "2026-03-10 10:15", 2000);
    await sale("NEXT", "2026-03-11 04:00", 999);

    const day = await report({ period: "day", day: "2026-03-10" });
    expect(day).toMatchObject({
      from_day: "2026-03-10",
      to_day: "2026-03-10",
      invoices: 2,
      sales: 70,
    });
    expect(day.series).toHaveLength(24);
    expect(day.series[22]).toEqual({ key: "02", invoices: 1, sales: 50, profit: 50, expenses: 0 });
    expect(day.series[6]).toMatchObject({ key: "10", invoices: 1, sales: 20 });
    expect(day.series.reduce((n, point) => n + point.invoices, 0)).toBe(2);

    const next = await report({ period: "day", day: "2026-03-11" });
    expect(next).toMatchObject({ invoices: 1, sales: 9.99, current: false });
    expect(next.previous).toEqual({
      from_day: "2026-03-10",
      to_day: "2026-03-10",
      invoices: 2,
      sales: 70,
      profit: 70,
      expenses: 0,
    });
  });

  it("keys a week by business date and agrees with SQLite across the spring clock change", async () => {
    // In Berlin 02:00 became 03:00 that night; 03:30 still belongs to the business day before.
    await sale("A", "2026-03-29 03:30", 1000);
    await sale("B", "2026-03-29 04:30", 3000);
    const week = await report({ period: "week", day: "2026-03-28" });
    expect(week).toMatchObject({ from_day: "2026-03-28", to_day: "2026-04-03", invoices: 2 });
    expect(week.series.map((point) => point.key)).toEqual([
      "2026-03-28",
      "2026-03-29",
      "2026-03-30",
      "2026-03-31",
      "2026-04-01",
      "2026-04-02",
      "2026-04-03",
    ]);
    expect(week.series.slice(0, 2).map((point) => point.sales)).toEqual([10, 30]);
    const day = await report({ period: "day", day: "2026-03-28" });
    expect(day).toMatchObject({ invoices: 1, sales: 10 });
    expect(day.series.find((point) => point.key === "03")).toMatchObject({ invoices: 1 });
  });

  it("reports a week across the year end and starts the next on Saturday", async () => {
    await sale("DEC", "2025-12-27 09:00", 1000);
    await sale("JAN", "2026-01-02 23:00", 2000);
    await sale("SAT", "2026-01-03 09:00", 4000);
    const week = await report({ period: "week", day: "2026-01-02" });
    expect(week).toMatchObject({
      from_day: "2025-12-27",
      to_day: "2026-01-02",
      invoices: 2,
      sales: 30,
    });
    expect(week.previous).toMatchObject({ from_day: "2025-12-20", to_day: "2025-12-26" });
    expect(await report({ period: "week", day: "2026-01-03" })).toMatchObject({
      from_day: "2026-01-03",
      invoices: 1,
      sales: 40,
    });
  });

  it("compares the month of 2026-03-31 with February, whose last business day runs into March", async () => {
    await sale("FEB", "2026-02-28 23:00", 1000);
    await sale("EARLY", "2026-03-01 02:00", 2000);
    await sale("MAR", "2026-03-01 05:00", 4000);
    const month = await report({ period: "month", day: "2026-03-31" });
    expect(month).toMatchObject({
      from_day: "2026-03-01",
      to_day: "2026-03-31",
      today: "2026-03-31",
      current: true,
      invoices: 1,
      sales: 40,
    });
    expect(month.previous).toMatchObject({
      from_day: "2026-02-01",
      to_day: "2026-02-28",
      invoices: 2,
      sales: 30,
    });
    expect(month.series).toHaveLength(31);
    expect(await report({})).toMatchObject({
      period: "day",
      from_day: "2026-03-31",
      current: true,
    });
  });

  it("rounds each kept line half up, drops a fully returned item and counts a void nowhere", async () => {
    await insertInvoice(db, {
      id: "KG",
      number: 1,
      created_at: local("2026-03-10 09:00"),
      created_by: "U1",
      lines: [
        { product_id: null, code: "C1", name: "جبنة", qty_milli: 3015, unit_price_minor: 333 },
        {
          product_id: null,
          name: "كيس",
          qty_milli: 2000,
          returned_qty_milli: 2000,
          unit_price_minor: 50,
        },
      ],
    });
    await sale("GONE", "2026-03-10 10:00", 7000, { payment: "card" });
    await voidInvoice(db, "GONE", local("2026-03-10 11:00"), "خطأ");
    const day = await report({ period: "day", day: "2026-03-10" });
    expect(day.top).toEqual([{ name: "جبنة", unit: "", qty: 3.015, total: 10.04 }]);
    expect(day).toMatchObject({ invoices: 1, sales: day.payments[0].total });
    expect(day.payments).toEqual([{ payment: "cash", invoices: 1, total: day.sales }]);
    expect(day.cashiers.map((row) => row.invoices)).toEqual([1]);
  });

  it("groups the best sellers by product, orders them and keeps ten", async () => {
    for (let i = 0; i < 12; i += 1)
      await insertInvoice(db, {
        id: `T${i}`,
        number: 100 + i,
        created_at: local("2026-03-10 12:00"),
        lines: [
          {
            product_id: null,
            name: `صنف ${String(i).padStart(2, "0")}`,
            qty_milli: 1000,
            unit_price_minor: 100 * (i % 6) + 100,
          },
          {
            product_id: null,
            name: `صنف ${String(i).padStart(2, "0")}`,
            qty_milli: 1000,
            unit_price_minor: 100,
          },
        ],
      });
    const { top } = await report({ period: "day", day: "2026-03-10" });
    expect(top).toHaveLength(10);
    expect(top[0]).toEqual({ name: "صنف 05", unit: "", qty: 2, total: 7 });
    expect(top[1]).toEqual({ name: "صنف 11", unit: "", qty: 2, total: 7 });
    expect(top.map((item) => item.total)).toEqual(
      [...top.map((item) => item.total)].sort((a, b) => b - a),
    );
  });

  it("credits an amended invoice to the cashier who made its first revision", async () => {
    await sale("INV-1", "2026-03-10 09:00", 10000, { created_by: "U1", payment: "cash" });
    await voidInvoice(db, "INV-1", local("2026-03-10 12:00"), "تعديل");
    await sale("INV-1-2", "2026-03-10 09:00", 8000, {
      created_by: "U2",
      payment: "cash",
      extra: { amend_root: "INV-1", amends: "INV-1", revision: 2 },
    });
    await sale("OWN", "2026-03-10 13:00", 500, { created_by: "U2", payment: "card" });
    await sale("OLD", "2026-03-10 14:00", 100, { created_by: "IMPORTED", payment: "wallet" });
    const expected = [
      {
        user_id: "U1",
        name: "سامي",
        invoices: 1,
        cash: 80,
        card: 0,
        wallet: 0,
        debt: 0,
        total: 80,
      },
      { user_id: "U2", name: "ريم", invoices: 1, cash: 0, card: 5, wallet: 0, debt: 0, total: 5 },
      {
        user_id: "IMPORTED",
        name: "Dafrel القديم",
        invoices: 1,
        cash: 0,
        card: 0,
        wallet: 1,
        debt: 0,
        total: 1,
      },
    ];
    expect((await report({ period: "day", day: "2026-03-10" })).cashiers).toEqual(expected);
    expect(await act("getCashierSales", { day: "2026-03-10" })).toEqual(expected);
  });

  it("groups blank and missing categories as «أخرى» and leaves a voided expense out of every period", async () => {
    await expense({ title: "إيجار", amount: 500, category: "إيجار" }, "2026-03-10 09:00");
    await expense({ title: "أ", amount: 100, category: "  " }, "2026-03-10 10:00");
    await expense({ title: "ب", amount: 150 }, "2026-03-10 11:00");
    await expense({ title: "ج", amount: 0, category: "تسويق" }, "2026-03-10 12:00");
    await expense(
      { id: "EX-GONE", title: "د", amount: 900, category: "رواتب" },
      "2026-03-10 13:00",
    );
    await act("deleteExpense", { id: "EX-GONE" });

    for (const period of ["day", "week", "month"]) {
      const result = await report({ period, day: "2026-03-10" });
      expect(result.expenses).toBe(750);
      expect(result.expense_categories).toEqual([
        { category: "إيجار", total: 500 },
        { category: "أخرى", total: 250 },
      ]);
    }
    const day = await report({ period: "day", day: "2026-03-10" });
    expect(day.series.find((point) => point.key === "13")?.expenses).toBe(0);
    expect(day.series.find((point) => point.key === "09")?.expenses).toBe(500);
    expect((await act<Array<{ id: string }>>("getExpenses")).map((e) => e.id)).not.toContain(
      "EX-GONE",
    );
  });

  it.each<[string, string, Record<string, unknown>, { code: string; message: string }]>([
    [
      "an impossible date",
      "getReport",
      { day: "2026-02-30" },
      { code: "INVALID", message: "التاريخ غير صحيح" },
    ],
    [
      "a bad period",
      "getReport",
      { period: "year" },
      { code: "INVALID", message: "الفترة يوم أو أسبوع أو شهر" },
    ],
    [
      "a day of another shape",
      "getCashierSales",
      { day: "10-03-2026" },
      { code: "INVALID", message: "اختر يومًا" },
    ],
    ["no day", "getCashierSales", {}, { code: "INVALID", message: "اختر يومًا" }],
  ])("refuses %s", async (_label, action, payload, expected) => {
    expect(await refusalOf(act(action, payload), action)).toEqual(expected);
  });
});
