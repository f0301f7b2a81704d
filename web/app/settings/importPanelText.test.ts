import { describe, expect, it } from "vitest";
import {
  clientResultLine,
  columnCount,
  columnLabel,
  headerRowLabel,
  productResultLine,
  rowNotesLine,
} from "./importPanelText";

describe("import panel words", () => {
  it.each([
    [{ added: 1200, updated: 0, skipped: 0, invalid: [] }, "أُضيف 1,200 صنف."],
    [
      { added: 3, updated: 2, skipped: 1500, invalid: [{ index: 4, reason: "بلا اسم" }] },
      "أُضيف 3 أصناف، وحُدّثت أسعار صنفين، وتُرك 1,500 صنف مما كان موجودًا من قبل، ورُفض من الملف سطر واحد.",
    ],
  ])("products answer %j reads %j", (answer, line) => {
    expect(productResultLine(answer)).toBe(line);
  });

  it.each([
    [{ added: 2, skipped: 0, invalid: [], opening_minor: 0, opening: 0 }, "أُضيف زبونان."],
    [
      { added: 2, skipped: 3, invalid: [], opening_minor: 123_456_78, opening: 1_234_567.8 },
      "أُضيف زبونان، ومجموع أرصدتهم 1,234,568 ل.س، وتُرك 3 زبائن مما كان موجودًا من قبل (وأرصدتهم كما هي).",
    ],
  ])("clients answer %j reads %j", (answer, line) => {
    expect(clientResultLine(answer)).toBe(line);
  });

  it("labels header rows and columns from their cells", () => {
    const rows = [
      ["تقرير", "", "المواد"],
      ["", "الاسم", "السعر", "", "الوحدة", "x"],
      ["", "سكر أبيض ناعم من النوع الممتاز جدا", ""],
      ["", "", "12"],
    ];
    expect(headerRowLabel(rows[1], 1)).toBe("السطر 2: الاسم · السعر · الوحدة · x");
    expect(headerRowLabel(["أ".repeat(80)], 0)).toHaveLength(60);
    expect([0, 1, 2, 3].map((column) => columnLabel(rows, 1, column))).toEqual([
      "العمود 1",
      "الاسم — سكر أبيض ناعم من النوع ا",
      "السعر — 12",
      "العمود 4",
    ]);
    expect(columnCount(rows, 1)).toBe(6);
    expect(columnCount([Array(90).fill("x")], 0)).toBe(60);
  });

  it("names the first rows left out, refused or cut in row order and counts the rest", () => {
    const skipped = [9, 4, 12, 30].map((row) => ({
      row,
      reason: "بلا اسم" as const,
      field: "name" as const,
    }));
    const line = rowNotesLine(
      "products",
      {
        skipped,
        refused: [{ row: 7, reason: "سعر أو كمية غير صحيحة" }],
        cut: [{ row: 2, field: "code", length: 61, limit: 60 }],
      },
      true,
    );
    expect(line).toBe(
      "السطر 2، الرمز: قُصّ من 61 حرفًا إلى 60 · السطر 4، اسم الصنف: فارغ · " +
        "السطر 7: سعر أو كمية غير صحيحة · السطر 9، اسم الصنف: فارغ · السطر 12، اسم الصنف: فارغ · و1 غيرها",
    );
    expect(rowNotesLine("clients", { skipped: [], cut: [] }, false)).toBe("");
  });
});
