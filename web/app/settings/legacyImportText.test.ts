import { describe, expect, it } from "vitest";
import type { ProgressReport } from "../../backend/progress";
import { legacyProgressText } from "./legacyImportText";

describe("the line under the old-data button", () => {
  it.each<[ProgressReport, string]>([
    [{ op: "importLegacy", step: "backup" }, "جارٍ أخذ نسخة احتياطية قبل النقل…"],
    [
      { op: "importLegacy", step: "products", done: 2500, total: 20000 },
      "جارٍ نقل الأصناف: 2,500 من 20,000",
    ],
    [
      { op: "importLegacy", step: "invoices", done: 0, total: 30000 },
      "جارٍ نقل الفواتير: 0 من 30,000",
    ],
    [{ op: "importLegacy", step: "expenses", done: 0, total: 0 }, "جارٍ نقل المصاريف…"],
  ])("%o reads %s", (report, text) => {
    expect(legacyProgressText(report)).toBe(text);
  });
});
