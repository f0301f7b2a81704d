import { describe, expect, it } from "vitest";
import { auditActionLabel, auditReasonShown } from "./auditLabels";

describe("the audit view's words", () => {
  it.each([
    ["sale", "بيع"],
    ["legacy_import", "نقل بيانات من Dafrel القديم"],
    ["journal_post", "قيد يدوي"],
    ["journal_reverse", "عكس قيد يدوي"],
    ["no_such_action", "no_such_action"],
    // Names of the object's own members are actions nobody wrote.
    ["constructor", "constructor"],
  ])("labels %s as %j", (action, label) => {
    expect(auditActionLabel(action)).toBe(label);
  });

  it.each([
    ["amend", "تعديل", null],
    ["amend", "سعر خطأ", "سعر خطأ"],
    ["void", "تعديل", "تعديل"],
    ["return", null, null],
  ])("under %s the reason %j shows as %j", (action, reason, shown) => {
    expect(auditReasonShown(action, reason)).toBe(shown);
  });
});
