import { describe, expect, it } from "vitest";
import { leftToRight } from "../isolates";
import { halfEm, textOf, textsOf } from "./documentTesting";
import { statementLayout, type StatementInput, type StatementRowInput } from "./statementLayout";
import { CLIENT_STATEMENT_WORDS, SUPPLIER_STATEMENT_WORDS } from "./statementText";

const shop = { name: "بقالية الخير", phone: "0933000000", address: "دمشق" };
const printedAt = new Date(2026, 2, 15, 10, 0);
const clientOptions = (paged: boolean, items = true) => ({
  labels: CLIENT_STATEMENT_WORDS,
  items,
  paged,
  printedAt,
});

function statement(rows: StatementRowInput[], extra: Partial<StatementInput> = {}): StatementInput {
  const debit = rows.reduce((sum, row) => sum + row.debit, 0);
  const credit = rows.reduce((sum, row) => sum + row.credit, 0);
  return {
    client: { name: "أبو علي", phone: "0944111222" },
    from: null,
    to: null,
    opening: 0,
    debit,
    credit,
    closing: debit - credit,
    rows,
    ...extra,
  };
}

const sale = (n: number, items = 0): StatementRowInput => ({
  date: new Date(2026, 2, 1 + (n % 28), 9, 30).toISOString(),
  label: `فاتورة ${1000 + n}`,
  note: null,
  debit: 1000,
  credit: 0,
  balance: 1000 * (n + 1),
  items: Array.from({ length: items }, (_, i) => ({
    name: `صنف ${i + 1}`,
    extras: null,
    qty: 2,
    price: 500,
    total: 1000,
  })),
});

describe("the unpaged statement", () => {
  it("draws an empty statement 686 high with its message, zero totals and the whole closing box", () => {
    const [page] = statementLayout(statement([]), shop, clientOptions(false), halfEm);
    expect(page.height).toBe(686);
    expect(textOf(page, "لا حركات في هذه الفترة")).toBeDefined();
    const totals = textOf(page, "المجموع")!;
    const onTotals = textsOf(page)
      .filter((op) => op.y === totals.y)
      .map((op) => op.text);
    expect(onTotals).toEqual(["المجموع", "0", "0"]);
    const box = page.ops.find((op) => op.kind === "frame")!;
    expect(box.kind === "frame" && box.y + box.h).toBeLessThanOrEqual(page.height);
    expect(textOf(page, "الرصيد: ")?.text).toBe("الرصيد: لا شيء عليه");
    expect(textOf(page, "صفحة")).toBeUndefined();
  });

  it.each([
    ["without a start, no opening row", null, false],
    ["with a start, the opening row in semi-bold", new Date(2026, 1, 1).toISOString(), true],
  ])("%s", (_, from, shown) => {
    const input = statement([sale(0)], { from, opening: 2500 });
    const [page] = statementLayout(input, shop, clientOptions(false), halfEm);
    const opening = textOf(page, "رصيد سابق");
    expect(Boolean(opening)).toBe(shown);
    if (opening) {
      expect(opening.font.startsWith("600 ")).toBe(true);
      const balance = textsOf(page).find((op) => op.y === opening.y && op.x === 177);
      expect(balance?.text).toBe("2,500");
    }
  });

  it("ends a supplier's negative balance with what the supplier owes us", () => {
    const row = { ...sale(0), debit: 0, credit: 1234.4, balance: -1234.4 };
    const input = statement([row]);
    const options = { ...clientOptions(false), labels: SUPPLIER_STATEMENT_WORDS };
    const [page] = statementLayout(input, shop, options, halfEm);
    expect(textOf(page, "الرصيد: ")?.text).toBe("الرصيد: لنا عليه 1,234 ل.س");
    expect(textsOf(page).some((op) => op.text === "1,234 لنا")).toBe(true);
  });

  it("cuts a long label with its note to the description column", () => {
    const row = { ...sale(0), label: "دفعة", note: "ب".repeat(80) };
    const [page] = statementLayout(statement([row]), shop, clientOptions(false), halfEm);
    const label = textOf(page, "دفعة — ")!;
    expect(label.text.endsWith("…")).toBe(true);
    expect(halfEm(label.text, label.font)).toBeLessThanOrEqual(370);
  });

  it("keeps a phone in a note and the shop's phone left to right inside the Arabic lines", () => {
    const row = { ...sale(0), label: "دفعة", note: "حوّلها على 0944 123 456" };
    const withPhone = { ...shop, phone: "011 222 333" };
    const [page] = statementLayout(statement([row]), withPhone, clientOptions(false), halfEm);
    expect(textOf(page, "دفعة — ")!.text).toBe(`دفعة — حوّلها على ${leftToRight("0944 123 456")}`);
    expect(textOf(page, leftToRight("011 222 333"))!.text).toBe(
      `${leftToRight("011 222 333")}   دمشق`,
    );
  });

  it("refuses a picture taller than the engine draws, pointing to the PDF", () => {
    const rows = Array.from({ length: 4400 }, (_, n) => sale(n));
    expect(() => statementLayout(statement(rows), shop, clientOptions(false), halfEm)).toThrow(
      /PDF/,
    );
  });
});

describe("the paged statement", () => {
  const FOOTER_TOP = 1754 - 60;

  it("numbers three A4 pages and keeps everything but the number above the footer", () => {
    const rows = Array.from({ length: 60 }, (_, n) => sale(n));
    const pages = statementLayout(statement(rows), shop, clientOptions(true), halfEm);
    expect(pages.map((page) => [page.width, page.height])).toEqual([
      [1240, 1754],
      [1240, 1754],
      [1240, 1754],
    ]);
    pages.forEach((page, i) => {
      expect(textOf(page, "صفحة")?.text).toBe(`صفحة ${i + 1} من 3`);
      for (const op of page.ops) {
        if (op.kind === "text" && op.text.startsWith("صفحة")) continue;
        const bottom = op.kind === "text" ? op.y : op.y + op.h;
        expect(bottom).toBeLessThanOrEqual(FOOTER_TOP);
      }
    });
    expect(textOf(pages[0], "الزبون: أبو علي")).toBeDefined();
    expect(textOf(pages[1], "أبو علي · كل الحساب (تابع)")).toBeDefined();
    expect(pages.map((page) => Boolean(textOf(page, "الرصيد: ")))).toEqual([false, false, true]);
  });

  it("continues a long invoice's item lines on the next page without its row line", () => {
    const pages = statementLayout(statement([sale(0, 60)]), shop, clientOptions(true), halfEm);
    expect(pages.length).toBe(2);
    const second = textsOf(pages[1]);
    expect(second.filter((op) => op.text.startsWith("فاتورة"))).toEqual([]);
    const items = [...textsOf(pages[0]), ...second].filter((op) => op.text.startsWith("• "));
    expect(items.map((op) => op.text.split("  ")[0])).toEqual(
      Array.from({ length: 60 }, (_, i) => `• صنف ${i + 1}`),
    );
    expect(textOf(pages[1], "الرصيد: ")).toBeDefined();
  });

  it("leaves the item lines out when items are off", () => {
    const pages = statementLayout(
      statement([sale(0, 60)]),
      shop,
      clientOptions(true, false),
      halfEm,
    );
    expect(pages.length).toBe(1);
    expect(textsOf(pages[0]).some((op) => op.text.startsWith("• "))).toBe(false);
  });
});
