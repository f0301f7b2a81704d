import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  balanceCell,
  CLIENT_STATEMENT_WORDS,
  clientBalanceText,
  statementFigure,
  statementItemAmount,
  statementItemText,
  statementPeriodText,
  statementRange,
  SUPPLIER_STATEMENT_WORDS,
  supplierBalanceText,
} from "./statementText";

let savedZone: string | undefined;
beforeAll(() => {
  savedZone = process.env.TZ;
  process.env.TZ = "Asia/Damascus";
});
afterAll(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

describe("balance words", () => {
  it.each([
    [0, "لا شيء عليه", "لا شيء له علينا"],
    [0.004, "لا شيء عليه", "لا شيء له علينا"],
    [1234.5, "عليه 1,235 ل.س", "له علينا 1,235 ل.س"],
    [-1234.4, "له 1,234 ل.س", "لنا عليه 1,234 ل.س"],
  ])("%d reads %s for a customer and %s for a supplier", (balance, client, supplier) => {
    expect(clientBalanceText(balance)).toBe(client);
    expect(supplierBalanceText(balance)).toBe(supplier);
  });

  it.each([
    [-1234.4, CLIENT_STATEMENT_WORDS, "1,234 له"],
    [-1234.4, SUPPLIER_STATEMENT_WORDS, "1,234 لنا"],
    [2500, CLIENT_STATEMENT_WORDS, "2,500"],
    [0.001, CLIENT_STATEMENT_WORDS, "0"],
  ])("the balance column shows %d as %s", (balance, words, cell) => {
    expect(balanceCell(balance, words)).toBe(cell);
  });

  it.each([
    [0, ""],
    [0.004, ""],
    [1500.5, "1,501"],
  ])("the figure %d shows as %j", (n, text) => {
    expect(statementFigure(n)).toBe(text);
  });
});

describe("item lines", () => {
  it.each([
    [
      { name: "رز", extras: null, qty: 2, price: 1250, total: 2500 },
      "رز  \u20662 × 1,250\u2069",
      "2,500",
    ],
    [
      { name: "قهوة", extras: "+ هيل", qty: 1.5, price: 1000, total: 1500 },
      "قهوة + هيل  \u20661.5 × 1,000\u2069",
      "1,500",
    ],
    [{ name: "رز", extras: null, qty: 0.125, price: null, total: null }, "رز × 0.125", ""],
    [{ name: "خصم", extras: null, qty: 0, price: null, total: -500 }, "خصم", "\u2212500"],
    [{ name: "تقريب", extras: null, qty: 0, price: null, total: 0 }, "تقريب", ""],
  ])("%j", (item, text, amount) => {
    expect(statementItemText(item)).toBe(text);
    expect(statementItemAmount(item)).toBe(amount);
  });
});

describe("periods", () => {
  // Local midnights, made inside the tests: the zone is set before them, not at collection.
  const at = (day: string | null) => {
    if (day === null) return null;
    const [y, m, d] = day.split("-").map(Number);
    return new Date(y, m - 1, d).toISOString();
  };
  const now = () => new Date(2026, 3, 15, 12, 0);

  it.each<
    [string, "all" | "month" | "last" | "custom", string, string, string | null, string | null]
  >([
    ["all", "all", "", "", null, null],
    ["this month", "month", "", "", "2026-04-01", null],
    ["last month", "last", "", "", "2026-03-01", "2026-04-01"],
    [
      "March, to the midnight after its last day",
      "custom",
      "2026-03-01",
      "2026-03-31",
      "2026-03-01",
      "2026-04-01",
    ],
    ["only an end", "custom", "", "2026-03-31", null, "2026-04-01"],
  ])("%s", (_case, period, fromDay, toDay, from, to) => {
    expect(statementRange(period, fromDay, toDay, now())).toEqual({ from: at(from), to: at(to) });
  });

  it.each([
    [null, null, "كل الحساب"],
    ["2026-03-01", "2026-04-01", "من 2026/03/01 إلى 2026/03/31"],
    ["2026-04-01", null, "من 2026/04/01 إلى 2026/04/15"],
    [null, "2026-04-01", "حتى 2026/03/31"],
  ])("from %s to %s reads %s", (from, to, text) => {
    expect(statementPeriodText(at(from), at(to), now())).toBe(text);
  });
});
