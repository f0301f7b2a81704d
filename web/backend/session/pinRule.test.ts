import { describe, expect, it } from "vitest";
import { isValidPin, pinText, requireValidPin } from "./pinRule";

describe("PIN rule", () => {
  it.each(["0000", "123456", "٠٠٠٠", "١٢٣٤٥٦", "۱۲۳۴"])("accepts %j", (typed) => {
    expect(isValidPin(pinText(typed))).toBe(true);
  });

  it.each(["123", "1234567", "12a4", "", " 1234", "1234 ", "１２３４", null, undefined])(
    "refuses %j",
    (typed) => {
      expect(isValidPin(pinText(typed))).toBe(false);
    },
  );

  it("reads Arabic-Indic digits as the Latin digits they stand for", () => {
    expect(requireValidPin("٤٥٦٧")).toBe("4567");
  });

  it("refuses with INVALID_PIN", () => {
    expect(() => requireValidPin("12")).toThrow(
      expect.objectContaining({ code: "INVALID_PIN", message: "الرمز من 4 إلى 6 أرقام" }),
    );
  });
});
