// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { delimitedRows } from "./delimitedRows";
import { htmlTableRows } from "./htmlTableRows";
import { FILE_TOO_LARGE } from "./sheetErrors";
import {
  cellText,
  decodeEntities,
  decodeSheetText,
  decodeSheetTextPaced,
  sheetEncodingPaced,
} from "./sheetText";
import { spreadsheetMlRows } from "./spreadsheetMlRows";

const utf16le = (text: string) => new Uint8Array(Buffer.from(text, "utf16le"));
const utf16be = (text: string) => utf16le(text).map((_, i, all) => all[i ^ 1]);

describe("decodeSheetText", () => {
  it.each([
    ["UTF-16 LE with its mark", new Uint8Array([0xff, 0xfe, ...utf16le("اسم\t1")]), "اسم\t1"],
    ["UTF-16 BE with its mark", new Uint8Array([0xfe, 0xff, ...utf16be("اسم")]), "اسم"],
    ["UTF-8 with its mark", new Uint8Array([0xef, 0xbb, 0xbf, ...Buffer.from("سعر")]), "سعر"],
    ["UTF-16 LE without a mark, Latin first", utf16le("code\tاسم"), "code\tاسم"],
    [
      "UTF-16 LE without a mark, Arabic first",
      utf16le("اسم المادة\tسعر\n1\t2"),
      "اسم المادة\tسعر\n1\t2",
    ],
    ["UTF-16 BE without a mark", utf16be("اسم\t1\n"), "اسم\t1\n"],
    ["strict UTF-8", new Uint8Array(Buffer.from("اسم;سعر")), "اسم;سعر"],
    [
      "UTF-8 with one stray zero byte",
      new Uint8Array(Buffer.from("اسم المادة;سعر المبيع\n\u0000سكر;1500\nملح;250\n")),
      "اسم المادة;سعر المبيع\n\u0000سكر;1500\nملح;250\n",
    ],
    // "اسم" in windows-1256 is not UTF-8.
    ["windows-1256 when UTF-8 fails", new Uint8Array([0xc7, 0xd3, 0xe3, 0x3b, 0x31]), "اسم;1"],
  ])("%s", (_case, bytes, text) => {
    expect(decodeSheetText(bytes)).toBe(text);
  });

  // Parts are 64 KiB: an odd count of ASCII bytes first puts a two-byte letter (or, in UTF-16, a
  // code unit) across each boundary, and a bad byte far in must still turn UTF-8 down.
  const long = "x" + "اسم المادة;سعر\n".repeat(20_000);
  it.each([
    ["UTF-8", new Uint8Array(Buffer.from(long))],
    ["UTF-8 with its mark", new Uint8Array([0xef, 0xbb, 0xbf, ...Buffer.from(long)])],
    ["UTF-16 LE with its mark", new Uint8Array([0xff, 0xfe, ...utf16le(long)])],
    ["windows-1256 after 200 KiB of UTF-8", new Uint8Array([...Buffer.from(long), 0xc7, 0xd3])],
  ])("%s read in steps gives the text read whole", async (_case, bytes) => {
    const rests: number[] = [];
    const pace = { due: () => true, rest: async (done: number) => void rests.push(done) };
    const encoding = await sheetEncodingPaced(bytes, pace);
    expect(await decodeSheetTextPaced(bytes, encoding, pace)).toBe(decodeSheetText(bytes));
    expect(rests.length).toBeGreaterThan(3);
  });
});

describe("entities and cell texts", () => {
  it.each([
    ["&amp;&LT;&gt;&quot;&apos;", "&<>\"'"],
    ["a&nbsp;b", "a b"],
    ["&#1587;&#x644;", "سل"],
    ["&#0;&#1114112;x", "x"],
    ["&copy; &unknown; & ;", "&copy; &unknown; & ;"],
    ["&amp;lt;", "&lt;"],
  ])("decodeEntities(%j)", (text, decoded) => {
    expect(decodeEntities(text)).toBe(decoded);
  });

  it.each([
    ["<b>سكر</b><BR/>أبيض", "سكر أبيض"],
    ["  a<br >\n\t b  ", "a b"],
    ['<font color="red">1&nbsp;250</font>', "1 250"],
    ["x < y", "x < y"],
  ])("cellText(%j)", (html, text) => {
    expect(cellText(html)).toBe(text);
  });
});

describe("delimitedRows", () => {
  it.each([
    [
      "semicolons win over commas",
      "a;b,c;d\n1;2,5;3",
      [
        ["a", "b,c", "d"],
        ["1", "2,5", "3"],
      ],
    ],
    ["tab wins a tie", "a\tb;c\n", [["a", "b;c"]]],
    ["no delimiter: one cell a line", "one\ntwo", [["one"], ["two"]]],
    [
      "quotes, doubled quotes, delimiters and breaks inside",
      'x,"a ""b"", c\nd",y',
      [["x", 'a "b", c\nd', "y"]],
    ],
    ["a quote inside an unquoted field is a character", 'a5"b,c', [['a5"b', "c"]]],
    [
      "CR, CRLF and LF end rows; an empty line is one empty cell",
      "a\r\rb\r\nc\n\nd",
      [["a"], [""], ["b"], ["c"], [""], ["d"]],
    ],
    ["fields are trimmed, quoted ones too", ' a ," b ",', [["a", "b", ""]]],
    ["a quote after a space does not open a quoted field", ' "a,b"', [['"a', 'b"']]],
    ["a pending quoted field at the end", 'a,"b', [["a", "b"]]],
  ])("%s", (_case, text, rows) => {
    expect(delimitedRows(text)).toEqual(rows);
  });
});

describe("htmlTableRows", () => {
  it.each([
    [
      "rows of all tables, th and td, colspan quoted or not",
      `<table><tr><th>اسم</th><TH colspan=3>سعر</TH></tr></table><p>x</p>
       <table><tr><td colspan="2">a &amp; b</td><td>c</td></tr></table>`,
      [
        ["اسم", "سعر", "", ""],
        ["a & b", "", "c"],
      ],
    ],
    [
      "colspan held to 1 to 50",
      `<tr><td colspan="0">a</td><td colspan="900">b</td></tr>`,
      [["a", "b", ...Array(49).fill("")]],
    ],
    ["a cell closes only with its own kind", `<tr><td>a</th><td>b</td></tr>`, [["ab"]]],
    [
      "rows without their close end at the next row",
      `<table><tr><td>1</td><tr><td>2</td></table>`,
      [["1"], ["2"]],
    ],
    ["an unclosed cell is no cell", `<tr><td>1</td><td>2</tr>`, [["1"]]],
    ["a tr-like word is not a row", `<track><tr><td>1</td></tr>`, [["1"]]],
  ])("%s", (_case, html, rows) => {
    expect(htmlTableRows(html)).toEqual(rows);
  });

  it("a table that would fill millions of cells is refused", () => {
    const row = `<tr>${'<td colspan="50">x</td>'.repeat(100)}</tr>`;
    expect(() => htmlTableRows(row.repeat(700))).toThrow(FILE_TOO_LARGE);
  });

  it("reads a long unclosed table in one pass", () => {
    const started = performance.now();
    const rows = htmlTableRows("<table>" + "<tr><td>x".repeat(50_000) + "</td>");
    expect(rows.length).toBe(50_000);
    expect(performance.now() - started).toBeLessThan(5000);
  });
});

describe("spreadsheetMlRows", () => {
  const workbook = (rows: string, prefix = "ss:") =>
    `<?xml version="1.0"?><${prefix}Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" xmlns:html="http://www.w3.org/TR/REC-html40">
     <${prefix}Worksheet ss:Name="1"><${prefix}Table>${rows}</${prefix}Table></${prefix}Worksheet>
     <${prefix}Worksheet ss:Name="2"><${prefix}Table><${prefix}Row><${prefix}Cell><${prefix}Data>no</${prefix}Data></${prefix}Cell></${prefix}Row></${prefix}Table></${prefix}Worksheet></${prefix}Workbook>`;

  it.each([
    ["ss:", "prefixed"],
    ["", "unprefixed"],
  ])("reads the first worksheet only, %s elements", (prefix) => {
    const rows = `<Row><Cell><Data ss:Type="String">a &amp; b</Data></Cell><Cell ss:Index="4"><Data>d</Data></Cell></Row><Row/>`;
    expect(
      spreadsheetMlRows(workbook(rows.replace(/<(\/?)(Row|Cell|Data)/g, `<$1${prefix}$2`), prefix)),
    ).toEqual([["a & b", "", "", "d"], []]);
  });

  it("rich text in a cell is one text with breaks as spaces; an index of 1000 or an earlier one pads nothing", () => {
    const rows = `<Row><Cell><ss:Data ss:Type="String"><html:B>سكر</html:B><html:Br/>أبيض</ss:Data></Cell>
      <Cell ss:Index="1000"><Data>x</Data></Cell><Cell ss:Index="1"><Data>y</Data></Cell><Cell/></Row>`;
    expect(spreadsheetMlRows(workbook(rows, ""))).toEqual([["سكر أبيض", "x", "y", ""]]);
  });

  it("reads every row of a workbook without a worksheet, and none outside the first one", () => {
    const row = (text: string) => `<Row><Cell><Data>${text}</Data></Cell></Row>`;
    const head = `<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">`;
    expect(spreadsheetMlRows(`${head}<Table>${row("a")}${row("b")}</Table></Workbook>`)).toEqual([
      ["a"],
      ["b"],
    ]);
    expect(
      spreadsheetMlRows(
        `${head}${row("out")}<Worksheet>${row("in")}</Worksheet>${row("after")}</Workbook>`,
      ),
    ).toEqual([["in"]]);
  });

  it("refuses a workbook of more cells than a sheet may hold", () => {
    const wide = `<Row>${"<Cell/>".repeat(16_384)}</Row>\n`.repeat(184);
    expect(() => spreadsheetMlRows(workbook(wide))).toThrow(
      expect.objectContaining({ code: "BAD_FILE", message: FILE_TOO_LARGE }),
    );
  });
});
