import { describe, expect, it } from "vitest";
import type { ReportPeriod } from "./periods";
import { type ReportFigures, reportLines, reportWhatsAppText } from "./reportLines";
import { periodTitle, previousPeriodLabel, relativePeriodLabel } from "./reportTitles";

const view = (period: ReportPeriod, from_day: string, to_day: string, today: string) => ({
  period,
  from_day,
  to_day,
  today,
  current: from_day <= today && today <= to_day,
});

describe("report titles", () => {
  it.each<[ReportPeriod, string, string, string, string]>([
    ["day", "2026-03-10", "2026-03-10", "2026-03-12", "الثلاثاء 10 مارس"],
    ["day", "2025-12-30", "2025-12-30", "2026-01-02", "الثلاثاء 30 ديسمبر 2025"],
    ["week", "2026-03-07", "2026-03-13", "2026-03-12", "7 – 13 مارس"],
    ["week", "2026-02-28", "2026-03-06", "2026-03-12", "28 فبراير – 6 مارس"],
    ["week", "2025-12-27", "2026-01-02", "2026-01-05", "27 ديسمبر 2025 – 2 يناير"],
    ["week", "2025-12-27", "2026-01-02", "2025-12-29", "27 ديسمبر – 2 يناير 2026"],
    ["month", "2026-02-01", "2026-02-28", "2026-03-12", "فبراير 2026"],
  ])("%s %s to %s seen on %s reads %s", (period, from, to, today, title) => {
    expect(periodTitle(view(period, from, to, today))).toBe(title);
  });

  it.each<[ReportPeriod, string, string, string, string, string]>([
    ["day", "2026-03-12", "2026-03-12", "2026-03-12", "اليوم", "أمس"],
    ["day", "2026-03-11", "2026-03-11", "2026-03-12", "أمس", "اليوم السابق"],
    ["day", "2026-03-10", "2026-03-10", "2026-03-12", "", "اليوم السابق"],
    ["week", "2026-03-07", "2026-03-13", "2026-03-12", "هذا الأسبوع", "الأسبوع الماضي"],
    ["week", "2026-02-28", "2026-03-06", "2026-03-12", "الأسبوع الماضي", "الأسبوع السابق"],
    ["week", "2026-02-21", "2026-02-27", "2026-03-12", "", "الأسبوع السابق"],
    ["month", "2026-03-01", "2026-03-31", "2026-03-12", "هذا الشهر", "الشهر الماضي"],
    ["month", "2026-02-01", "2026-02-28", "2026-03-12", "الشهر الماضي", "الشهر السابق"],
    ["month", "2025-12-01", "2025-12-31", "2026-01-20", "الشهر الماضي", "الشهر السابق"],
    ["month", "2026-01-01", "2026-01-31", "2026-03-12", "", "الشهر السابق"],
  ])(
    "%s from %s to %s seen on %s is «%s», its previous «%s»",
    (period, from, to, today, relative, previous) => {
      const shown = view(period, from, to, today);
      expect(relativePeriodLabel(shown)).toBe(relative);
      expect(previousPeriodLabel(shown)).toBe(previous);
    },
  );
});

const REPORT: ReportFigures = {
  ...view("day", "2026-03-12", "2026-03-12", "2026-03-12"),
  invoices: 3,
  sales: 12500.5,
  profit: 4000,
  expenses: 1500,
  payments: [
    { payment: "cash", invoices: 2, total: 10000 },
    { payment: "gift", invoices: 1, total: 2500.5 },
  ],
  top: Array.from({ length: 6 }, (_, i) => ({ name: `صنف ${i}`, qty: 1.5, total: 100 - i })),
  expense_categories: [{ category: "أخرى", total: 1500 }],
  cashiers: [
    { name: "ريم", invoices: 2, total: 10000 },
    { name: "سامر", invoices: 1, total: 2500.5 },
  ],
};

describe("report lines", () => {
  it("writes the title, the time of a current period, the figures and every section", () => {
    const lines = reportLines(REPORT, { shop: "بقالة الأمل", at: new Date(2026, 2, 12, 9, 5) });
    expect(lines.slice(0, 9)).toEqual([
      { kind: "title", text: "تقرير يوم الخميس 12 مارس" },
      { kind: "note", text: "بقالة الأمل" },
      { kind: "note", text: "حتى الساعة 9:05" },
      { kind: "gap" },
      { kind: "pair", label: "المبيعات", value: "12,500.5 ل.س", strong: true },
      { kind: "pair", label: "عدد الفواتير", value: "3" },
      { kind: "pair", label: "الأرباح", value: "4,000 ل.س" },
      { kind: "pair", label: "المصاريف", value: "1,500 ل.س" },
      { kind: "pair", label: "الصافي", value: "2,500 ل.س", strong: true },
    ]);
    const labels = lines.filter((line) => line.kind === "pair").map((line) => line.label);
    expect(labels).toContain("نقدي");
    expect(labels).toContain("gift");
    expect(labels).toContain("ريم (2 فواتير)");
    expect(labels).toContain("سامر (1 فاتورة)");
    expect(labels.filter((label) => label?.includes(" × 1.5"))).toHaveLength(5);
    expect(lines.at(-1)).toEqual({ kind: "pair", label: "أخرى", value: "1,500 ل.س" });
  });

  it("leaves out the time of a past period and empty sections, and one cashier's section", () => {
    const past = { ...REPORT, current: false, today: "2026-03-13", payments: [], top: [] };
    const lines = reportLines({ ...past, cashiers: [REPORT.cashiers[0]], expense_categories: [] });
    expect(lines.map((line) => line.kind)).toEqual([
      "title",
      "gap",
      "pair",
      "pair",
      "pair",
      "pair",
      "pair",
    ]);
  });

  it("writes WhatsApp text with bold heads and at most one empty line in a row", () => {
    const text = reportWhatsAppText([
      { kind: "title", text: "تقرير" },
      { kind: "note", text: "محل" },
      { kind: "gap" },
      { kind: "gap" },
      { kind: "head", text: "طرق الدفع" },
      { kind: "pair", label: "نقدي", value: "5 ل.س" },
    ]);
    expect(text).toBe("*تقرير*\nمحل\n\n*طرق الدفع*\nنقدي: 5 ل.س");
  });
});
