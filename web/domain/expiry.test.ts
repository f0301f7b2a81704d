import { describe, expect, it } from "vitest";
import { expiryState, expiryStatesOn, expiryText, validateExpiryDate } from "./expiry";

const today = "2024-06-05";

describe("expiryState and expiryText", () => {
  it.each<[string, ReturnType<typeof expiryState>, string]>([
    ["2024-06-05", { state: "soon", days: 0 }, "تنتهي صلاحيته اليوم"],
    ["2024-06-04", { state: "expired", days: -1 }, "انتهت صلاحيته منذ يوم"],
    ["2024-06-03", { state: "expired", days: -2 }, "انتهت صلاحيته منذ يومين"],
    ["2024-05-26", { state: "expired", days: -10 }, "انتهت صلاحيته منذ 10 أيام"],
    ["2024-05-25", { state: "expired", days: -11 }, "انتهت صلاحيته منذ 11 يومًا"],
    ["2024-06-06", { state: "soon", days: 1 }, "تنتهي صلاحيته بعد يوم"],
    ["2024-06-08", { state: "soon", days: 3 }, "تنتهي صلاحيته بعد 3 أيام"],
    ["2024-07-05", { state: "soon", days: 30 }, "تنتهي صلاحيته بعد 30 يومًا"],
    ["2024-07-06", { state: "ok", days: 31 }, "صالح حتى 2024/07/06"],
    ["2025-06-05", { state: "ok", days: 365 }, "صالح حتى 2025/06/05"],
  ])("an expiry on %s", (expiry, state, text) => {
    expect(expiryState(expiry, today)).toEqual(state);
    expect(expiryText(expiry, today)).toBe(text);
    // The catalogue's reader, asked twice (the second from what it kept), says the same.
    const stateOn = expiryStatesOn(today);
    expect([stateOn(expiry), stateOn(expiry)]).toEqual([state, state]);
  });

  it("takes the number of soon days from the caller", () => {
    expect(expiryState("2024-06-12", today, 5)).toEqual({ state: "ok", days: 7 });
    expect(expiryText("2024-06-12", today, 7)).toBe("تنتهي صلاحيته بعد 7 أيام");
  });

  it.each<[unknown, unknown]>([
    ["", today],
    [null, today],
    ["2024-02-30", today],
    ["soon", today],
    ["2024-06-05", "not a day"],
  ])("has no state for expiry %j and today %j", (expiry, day) => {
    expect(expiryState(expiry, day)).toBeNull();
    expect(expiryStatesOn(day)(expiry)).toBeNull();
    expect(expiryText(expiry, day)).toBe("");
  });
});

describe("validateExpiryDate", () => {
  it.each<[unknown, string | null]>([
    [undefined, null],
    [null, null],
    ["", null],
    ["   ", null],
    [" 2024-06-05 ", "2024-06-05"],
    ["2024-02-29", "2024-02-29"],
  ])("validateExpiryDate(%j) is %j", (text, expected) => {
    expect(validateExpiryDate(text)).toBe(expected);
  });

  it.each([["2024-02-30"], ["2023-02-29"], ["05/06/2024"], ["2024-6-5"], [20240605]])(
    "refuses %j",
    (text) => {
      expect(() => validateExpiryDate(text)).toThrow(
        expect.objectContaining({
          code: "INVALID_DATE",
          message: "تاريخ انتهاء الصلاحية غير صحيح",
        }),
      );
    },
  );
});
