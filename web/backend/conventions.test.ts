import { describe, expect, it } from "vitest";
import { DomainError } from "../domain/errors";
import { fromMinor, newPrefixedId, omitKeys, parseJsonObject, toMilli, toMinor } from "./conventions";

describe("toMinor and toMilli", () => {
  it.each([
    ["12.5", 1250],
    [12.5, 1250],
    [0.125, 13],
    [-0.125, -12],
    [1.005, 100],
    ["", 0],
    [" ", 0],
    [null, 0],
    [undefined, 0],
    ["0x10", 0],
    [true, 0],
    ["1e400", 0],
    [Infinity, 0],
    [Number.NaN, 0],
    ["12,5", 0],
    [{ valueOf: () => 5 }, 0],
    [[7], 0],
  ])("toMinor(%j) is %j", (amount, minor) => {
    expect(toMinor(amount)).toBe(minor);
  });

  it.each([
    [1.0005, 1001],
    ["2.5", 2500],
    ["-0.0005", 0],
  ])("toMilli(%j) is %j", (quantity, milli) => {
    expect(Object.is(toMilli(quantity), milli)).toBe(true);
  });

  it("refuses an amount too large to be stored exactly instead of storing a rounded one", () => {
    expect(() => toMinor(1e300)).toThrow(DomainError);
    expect(() => toMilli("99999999999999")).toThrow(DomainError);
  });

  it("turns stored integers back into display units", () => {
    expect(fromMinor(1250)).toBe(12.5);
    expect(fromMinor(null)).toBe(0);
  });
});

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
