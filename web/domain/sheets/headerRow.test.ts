import { describe, expect, it } from "vitest";
import { normalizeArabic } from "./arabicText";
import { importUnit, readClientRows, readProductRows } from "./candidateRows";
import { findHeaderRow, guessColumns, headerScore } from "./headerRow";
import { SYNONYMS } from "./headerSynonyms";

describe("normalizeArabic", () => {
  it.each([
    ["الكمّيّة", "الكميه"],
    ["أسعار إجمالي آخر ٱلـمـادة", "اسعار اجمالي اخر الماده"],
    ["مستوى", "مستوي"],
    ["  Item-Code / (SKU) ", "item code sku"],
    ["رقم ١٢ ۳", "رقم 12 3"],
    ["مؤسسة هيئة", "موسسه هييه"],
  ])("%j → %j", (text, normal) => {
    expect(normalizeArabic(text)).toBe(normal);
  });
});

describe("header words", () => {
  it.each([
    ["السعر", "sell", 105],
    ["سعر الشراء", "buy", 110],
    ["سعر الشراء", "sell", 3],
    ["اسم المادة", "name", 110],
    ["رمز المادة الجديد", "code", 10],
    ["", "name", 0],
  ] as const)("%j scores %j as %d", (cell, field, score) => {
    expect(headerScore(cell, SYNONYMS.products[field]!)).toBe(score);
  });

  it("a cell equal to a word wins over a cell that only contains one", () => {
    expect(guessColumns(["سعر الشراء", "السعر", "اسم الصنف"], "products")).toEqual({
      buy: 0,
      sell: 1,
      name: 2,
    });
  });

  it("the header below a report title is found when it maps the most fields", () => {
    const rows = [
      ["كشف المواد"],
      ["الاسم"],
      [],
      [],
      ["الاسم", "الكود", "السعر"],
      ["سكر", "1", "5"],
    ];
    expect(findHeaderRow(rows, "products")).toEqual({
      index: 4,
      columns: { name: 0, code: 1, sell: 2 },
    });
  });

  it("no row mapping a name column gives -1", () => {
    expect(findHeaderRow([["السعر", "الكود"]], "products")).toEqual({ index: -1, columns: {} });
  });
});

describe("candidate rows", () => {
  it("skips totals, nameless and negative-price rows with their reasons; passes blank rows over", () => {
    const rows = [
      ["الاسم", "السعر", "الكلفة", "الكمية", "الوحدة"],
      ["سكر", "1,500", "", "٣", "كغم"],
      ["", "", ""],
      ["", "700"],
      ["زيت", "(5)"],
      ["الإجمالي", "2,200"],
      ["Grand Total:", "1"],
      ["ملح", "", "", "", " L "],
    ];
    expect(readProductRows(rows, 0, { name: 0, sell: 1, buy: 2, qty: 3, unit: 4 })).toEqual({
      items: [
        { name: "سكر", code: "", sell: 1500, buy: null, qty: 3, unit: "كيلو", category: "" },
        { name: "ملح", code: "", sell: null, buy: null, qty: null, unit: "لتر", category: "" },
      ],
      itemRows: [2, 8],
      skipped: [
        { row: 4, reason: "بلا اسم", field: "name" },
        { row: 5, reason: "سعر سالب", field: "sell" },
        { row: 6, reason: "سطر مجموع" },
        { row: 7, reason: "سطر مجموع" },
      ],
      cut: [],
    });
  });

  it.each([
    [
      "a price of letters",
      ["شاي", "abc", "", "", "1"],
      { reason: "رقم غير مقروء", field: "sell", text: "abc" },
    ],
    [
      "a cost of a lone mark",
      ["شاي", "5", "ل.س", "", "1"],
      { reason: "رقم غير مقروء", field: "buy", text: "ل.س" },
    ],
    [
      "a quantity of dashes",
      ["شاي", "5", "", "--", "1"],
      { reason: "رقم غير مقروء", field: "qty", text: "--" },
    ],
    [
      "a code met above",
      ["قهوة", "5", "", "", "0629"],
      { reason: "رمز مكرر في الملف", field: "code", firstRow: 2 },
    ],
    ["an empty name", ["", "5", "", "", "2"], { reason: "بلا اسم", field: "name" }],
  ])("a row with %s is left out, named by row and column", (_case, row, skip) => {
    const rows = [
      ["الاسم", "السعر", "الكلفة", "الكمية", "الرمز"],
      ["بن", "7", "", "", "0629"],
      row,
    ];
    const found = readProductRows(rows, 0, { name: 0, sell: 1, buy: 2, qty: 3, code: 4 });
    expect(found.skipped).toEqual([{ row: 3, ...skip }]);
    expect(found.items.map((item) => item.name)).toEqual(["بن"]);
  });

  it("keeps every number form it reads and notes a name cut to its limit", () => {
    const columns = { name: 0, sell: 1, buy: 2, qty: 3, code: 4 };
    const rows = [
      [],
      ["شاي", "١٬٢٣٤٫٥ ل.س", "", "(1,250)", ""],
      ["ا".repeat(259), "1.234.567", "12,5", "٥٠٠$", "0".repeat(70)],
      // An accounting layout's zero comes out of a CSV as a lone dash: nothing, not a refusal.
      ["بن", "7", " - ", "-", "B1"],
    ];
    const found = readProductRows(rows, 0, columns);
    expect(found.skipped).toEqual([]);
    expect(found.items.map(({ sell, buy, qty }) => [sell, buy, qty])).toEqual([
      [1234.5, null, -1250],
      [1234567, 12.5, 500],
      [7, null, null],
    ]);
    expect(found.items[1].name).toBe("ا".repeat(120));
    expect(found.cut).toEqual([
      { row: 3, field: "code", length: 70, limit: 60 },
      { row: 3, field: "name", length: 259, limit: 120 },
    ]);
  });

  it.each([
    ["a balance column", { name: 0, balance: 1 }, ["أحمد", "(250)", "", ""], -250],
    ["debit minus credit", { name: 0, debit: 2, credit: 3 }, ["أحمد", "", "1,000", "250"], 750],
    ["an empty balance is 0", { name: 0, balance: 1 }, ["أحمد", "", "", ""], 0],
  ])("client balance from %s", (_case, columns, row, balance) => {
    expect(readClientRows([[], row], 0, columns).items).toEqual([
      { name: "أحمد", phone: "", balance },
    ]);
  });

  it.each([
    ["balance", { name: 0, balance: 1 }, ["أحمد", "مدين", "", ""]],
    ["debit", { name: 0, debit: 2, credit: 3 }, ["أحمد", "", "كثير", "250"]],
  ])("a client whose %s cannot be read is left out, never booked as 0", (field, columns, row) => {
    expect(readClientRows([[], row], 0, columns)).toMatchObject({
      items: [],
      skipped: [{ row: 2, reason: "رقم غير مقروء", field }],
    });
  });

  it.each([
    ["كيلوغرام", "كيلو"],
    ["KG", "كيلو"],
    ["ليتر", "لتر"],
    ["", ""],
    [" علبة كرتون كبيرة جدًا جدًا ", "علبة كرتون كبيرة جدً"],
  ])("importUnit(%j) is %j", (unit, stored) => {
    expect(importUnit(unit)).toBe(stored);
  });

  it("cuts names to 120 characters", () => {
    const [item] = readProductRows([[], ["ا".repeat(130)]], 0, { name: 0 }).items;
    expect(item.name).toBe("ا".repeat(120));
  });
});
