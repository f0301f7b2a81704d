import { describe, expect, it } from "vitest";
import { newPrefixedId, omitKeys } from "./conventions";

describe("newPrefixedId", () => {
  it("is the prefix and 12 upper-case hexadecimal digits, fresh each time", () => {
    const a = newPrefixedId("CL");
    expect(a).toMatch(/^CL[0-9A-F]{12}$/);
    expect(newPrefixedId("CL")).not.toBe(a);
  });
});

describe("omitKeys", () => {
  it("keeps only the keys outside the set", () => {
    expect(omitKeys({ id: 1, name: "x", colour: "red" }, new Set(["id", "name"]))).toEqual({
      colour: "red",
    });
  });
});
