// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { ORDER_TYPE_KEY } from "./constants";
import { loadOrderType } from "./loadOrderType";

describe("loadOrderType", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it.each<[string | null, string]>([
    ["dine_in", "dine_in"],
    ["delivery", "delivery"],
    ["takeaway", "takeaway"],
    ["table", "takeaway"],
    ["DINE_IN", "takeaway"],
    [null, "takeaway"],
  ])("reads stored %j as %s", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(ORDER_TYPE_KEY, stored);
    expect(loadOrderType()).toBe(expected);
  });

  it("falls back to takeaway when storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage disabled");
    });
    expect(loadOrderType()).toBe("takeaway");
  });
});
