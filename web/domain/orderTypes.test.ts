import { describe, expect, it } from "vitest";
import { checkOrderType, ORDER_TYPE_LABELS, ORDER_TYPES } from "./orderTypes";

describe("checkOrderType", () => {
  it.each([[undefined], [null], [""]])("answers null for the missing value %j", (value) => {
    expect(checkOrderType(value)).toBeNull();
  });

  it.each(ORDER_TYPES.map((type) => [type]))("accepts %s", (type) => {
    expect(checkOrderType(type)).toBe(type);
  });

  it.each([["DINE_IN"], [" takeaway"], ["pickup"], ["صالة"], [1], [{}]])("refuses %j", (value) => {
    expect(() => checkOrderType(value)).toThrow(
      expect.objectContaining({
        name: "DomainError",
        code: "INVALID",
        message: "نوع الطلب غير معروف",
      }),
    );
  });

  it("labels every order type in order", () => {
    expect(ORDER_TYPES.map((type) => ORDER_TYPE_LABELS[type])).toEqual(["صالة", "سفري", "توصيل"]);
  });
});
