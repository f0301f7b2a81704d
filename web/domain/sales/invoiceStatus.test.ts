import { describe, expect, it } from "vitest";
import { invoiceStatusLabel, isNotVoid } from "./invoiceStatus";

describe("invoice status on screens", () => {
  it.each<[string, Record<string, unknown>, string, string, boolean]>([
    [
      "an amended invoice, whatever its status",
      { status: "void", amended_by: "INV-1-2" },
      "معدّلة",
      "muted",
      false,
    ],
    ["void", { status: "void" }, "ملغاة", "muted", false],
    ["cancelled from the online build", { status: "cancelled" }, "ملغاة", "muted", false],
    ["canceled", { status: "canceled" }, "ملغاة", "muted", false],
    ["returned", { status: "returned" }, "مُرجَعة", "muted", true],
    ["on credit", { status: "debt" }, "آجل", "warn", true],
    ["paid", { status: "paid" }, "مدفوعة", "ok", true],
    ["an unknown status", {}, "مدفوعة", "ok", true],
  ])("%s", (_label, invoice, label, tone, notVoid) => {
    expect(invoiceStatusLabel(invoice)).toEqual({ label, tone });
    expect(isNotVoid(invoice)).toBe(notVoid);
  });

  it("reads a status in any letter case, so a label never says paid for a void invoice", () => {
    expect(isNotVoid({ status: "VOID" })).toBe(false);
    expect(invoiceStatusLabel({ status: "VOID" })).toEqual({ label: "ملغاة", tone: "muted" });
    expect(invoiceStatusLabel({ status: "Debt" })).toEqual({ label: "آجل", tone: "warn" });
  });
});
