import { describe, expect, it } from "vitest";
import { parseJsonObject, parseStoredJson, plainObject } from "./json";

describe("plainObject", () => {
  it.each([
    [{ a: 1 }, { a: 1 }],
    [null, {}],
    [undefined, {}],
    [[1, 2], {}],
    ["text", {}],
    [42, {}],
  ])("reads %j as %j", (value, expected) => {
    expect(plainObject(value)).toEqual(expected);
  });

  it("hands back the same object, and a fresh empty one each time otherwise", () => {
    const given = { a: 1 };
    expect(plainObject(given)).toBe(given);
    expect(plainObject(null)).not.toBe(plainObject(null));
  });
});

describe("parseStoredJson", () => {
  it.each([
    ["", {}],
    [null, {}],
    ["{broken", {}],
    ['{"a":1}', { a: 1 }],
    ["[1]", [1]],
  ])("parses %j as %j", (text, value) => {
    expect(parseStoredJson(text)).toEqual(value);
  });
});

describe("parseJsonObject", () => {
  it.each<[string | null | undefined, object]>([
    ['{"a":1}', { a: 1 }],
    ["", {}],
    [null, {}],
    [undefined, {}],
    ["{broken", {}],
    ["null", {}],
    ["[1,2]", {}],
    ["42", {}],
  ])("reads %j as %j", (text, expected) => {
    expect(parseJsonObject(text)).toEqual(expected);
  });
});
