import { describe, expect, it } from "vitest";
import type { ReportLine } from "../reports/reportLines";
import { halfEm, textOf, textsOf } from "./documentTesting";
import { reportPage } from "./reportLayout";

const lines: ReportLine[] = [
  { kind: "title", text: "تقرير يوم 2026/03/15" },
  { kind: "note", text: "بقالية الخير" },
  { kind: "gap" },
  { kind: "head", text: "الملخص" },
  { kind: "pair", label: "المبيعات", value: "125,000 ل.س", strong: true },
  { kind: "pair", label: "الفواتير", value: "12" },
];

describe("the report for the receipt printer", () => {
  it.each([
    // 2r + title 1.5(s+6) + note 1.5(s−3) + gap 0.7s + head 1.5(s+1) + two pairs 1.5s
    [80, 576, 36 + 45 + 32 + 17 + 38 + 36 + 36],
    [58, 384, 20 + 39 + 26 + 14 + 32 + 30 + 30],
  ])("lays %smm out %s dots wide and %s high", (_, dots, height) => {
    const page = reportPage(lines, dots, halfEm);
    expect([page.width, page.height]).toEqual([dots, height]);
  });

  it("puts the value at the left margin, the label at the right, and rules the head", () => {
    const page = reportPage(lines, 576, halfEm);
    const sales = textOf(page, "المبيعات")!;
    const value = textOf(page, "125,000")!;
    expect(sales).toMatchObject({ x: 558, align: "right", y: value.y });
    expect(value).toMatchObject({ x: 18, align: "left" });
    expect(sales.font.startsWith("700 ")).toBe(true);
    expect(
      textsOf(page)
        .find((op) => op.text === "12")!
        .font.startsWith("400 "),
    ).toBe(true);
    const head = textOf(page, "الملخص")!;
    const rule = page.ops.find((op) => op.kind === "rect" && op.h === 2);
    // The head's line is 38 high, its middle at y; the rule stands 3 above its bottom.
    expect(rule).toMatchObject({ x: 18, w: 540, y: head.y + 19 - 5 });
  });

  it("cuts a long label so it never runs into its value", () => {
    const long: ReportLine[] = [{ kind: "pair", label: "ش".repeat(60), value: "1,000,000 ل.س" }];
    const page = reportPage(long, 384, halfEm);
    const [value, label] = textsOf(page);
    expect(label.text.endsWith("…")).toBe(true);
    const valueRight = 10 + halfEm(value.text, value.font);
    expect(374 - halfEm(label.text, label.font)).toBeGreaterThanOrEqual(valueRight + 14);
  });

  it.each([
    { case: "a family emoji", unit: "👨‍👩‍👧" },
    { case: "a marked letter", unit: "مُّ" },
  ])("cuts a long note after $case, never inside it", ({ unit }) => {
    const page = reportPage([{ kind: "note", text: unit.repeat(80) }], 384, halfEm);
    const [note] = textsOf(page);
    const kept = note.text.slice(0, -1);
    expect(note.text.endsWith("…")).toBe(true);
    expect(kept.length).toBeGreaterThan(0);
    expect(kept).toBe(unit.repeat(kept.length / unit.length));
  });
});
