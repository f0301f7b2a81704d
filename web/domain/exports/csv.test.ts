import { describe, expect, it } from "vitest";
import { csvCell, csvFileText, toCsv } from "./csv";

describe("csvCell", () => {
  it.each([
    ["plain text", "سامر", '"سامر"'],
    ["a doubled quote", 'قال "نعم"', '"قال ""نعم"""'],
    ["a comma and a line feed kept inside quotes", "a,b\nc", '"a,b\nc"'],
    ["an absent value", undefined, '""'],
    ["null", null, '""'],
    ["a number as written", 1500.5, '"1500.5"'],
    ["a negative number stays a number", -12.25, '"-12.25"'],
    ["zero", 0, '"0"'],
  ])("%s", (_case, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });

  it.each([
    ["=", '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ["+", "+963 11 222", '"\'+963 11 222"'],
    ["-", "-5", '"\'-5"'],
    ["@", "@SUM(A1)", '"\'@SUM(A1)"'],
    ["tab", "\tname", '"\'\tname"'],
    ["carriage return", "\rname", '"\'\rname"'],
  ])("text starting with %s gets an apostrophe inside the quotes", (_start, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });

  it.each([["a=b"], ["سامر-2"], [" =1"]])("text with %s elsewhere is left as it is", (value) => {
    expect(csvCell(value)).toBe(`"${value}"`);
  });
});

describe("toCsv", () => {
  it.each([
    ["no rows", [], ""],
    [
      "the first row's keys as the header, a line feed between lines and none at the end",
      [
        {
          id: "INV-1001-ABC",
          client: "",
          total: 1500.5,
          profit: 200,
          date: "2026-03-02T08:00:00.000Z",
        },
        {
          id: "INV-1002-ABD",
          client: "=cmd",
          total: 10,
          profit: -2,
          date: "2026-03-01T08:00:00.000Z",
        },
      ],
      '"id","client","total","profit","date"\n' +
        '"INV-1001-ABC","","1500.5","200","2026-03-02T08:00:00.000Z"\n' +
        '"INV-1002-ABD","\'=cmd","10","-2","2026-03-01T08:00:00.000Z"',
    ],
    ["a later row missing a key", [{ a: 1, b: 2 }, { a: 3 }], '"a","b"\n"1","2"\n"3",""'],
  ])("%s", (_case, rows, text) => {
    expect(toCsv(rows)).toBe(text);
  });

  it("puts the byte-order mark before the file's text", () => {
    expect(csvFileText([{ a: "ب" }])).toBe('\uFEFF"a"\n"ب"');
  });
});
