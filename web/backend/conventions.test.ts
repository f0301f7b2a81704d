import { describe, expect, it } from "vitest";
import { newPrefixedId, omitKeys, parseJsonObject } from "./conventions";

describe("parseJsonObject", () => {
  it.each([
    ["", {}],
    [null, {}],
    ["{broken", {}],
    ['{"a":1}', { a: 1 }],
    ["[1]", [1]],
  ])("parses %j as %j", (text, value) => {
    expect(parseJsonObject(text)).toEqual(value);
  });
});

describe("newPrefixedId", () => {
  it("is the prefix and 12 upper-case hexadecimal digits, fresh each time", () => {
    const a = newPrefixedId("CL");
    expect(a).toMatch(/^CL[0-9A-F]{12}$/);
    expect(newPrefixedId("CL")).not.toBe(a);
  });
});

describe("omitKeys", () => {
  it("keeps only the keys outside the set", () => {
    expect(omitKeys({ id: 1, name: "x", colour: "red" }, new Set(["id", "name"]))).toEqual({ colour: "red" });
  });
});
