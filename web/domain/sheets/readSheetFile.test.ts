// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { deflateRawSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";
import { buildZip, worksheetXml, xlsxWithSheet } from "../../test/zipBuilder";
import { readProductRows } from "./candidateRows";
import { findHeaderRow } from "./headerRow";
import type { Pace } from "./pace";
import { readSheetFile } from "./readSheetFile";
import { readZip } from "./readZip";
import { DAMAGED_FILE, FILE_TOO_LARGE, NO_WORKSHEET, OLD_EXCEL_MESSAGE } from "./sheetErrors";

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "fixtures");
const fixture = (name: string) => new Uint8Array(readFileSync(join(fixtures, name)));
const expected = JSON.parse(readFileSync(join(fixtures, "expected-candidates.json"), "utf8"));

/** A pace always due that rests at once, noting the rows each rest reports. */
function notingPace() {
  const reports: number[] = [];
  const pace: Pace = { due: () => true, rest: async (done) => void reports.push(done) };
  return { pace, reports };
}

async function candidatesOf(bytes: Uint8Array, pace: Pace | null = null) {
  const rows = await readSheetFile(bytes, pace);
  const { index, columns } = findHeaderRow(rows, "products");
  return { header: index, ...readProductRows(rows, index, columns) };
}

describe("files saved by other programs", () => {
  it.each([
    ["calc.xlsx", "calc"],
    ["calc-2003.xml", "calc"],
    ["calc.html", "calc"],
    ["calc-1256-semicolon.csv", "calc"],
    ["calc-utf16-no-bom.txt", "calc"],
    ["library-rich-text-sheet2.xlsx", "library"],
    ["library-inline-strings.xlsx", "library"],
  ])("%s gives the same products as the table it was saved from", async (file, source) => {
    expect(await candidatesOf(fixture(file))).toEqual(expected[source]);
  });

  it.each(["calc.xlsx", "calc-2003.xml", "calc.html", "calc-1256-semicolon.csv"])(
    "%s read in steps, as the panel reads it, gives the same products",
    async (file) => {
      const { pace } = notingPace();
      expect(await candidatesOf(fixture(file), pace)).toEqual(expected.calc);
    },
  );

  it("an old xls workbook is refused with the way to save it anew", async () => {
    await expect(readSheetFile(fixture("calc.xls"))).rejects.toMatchObject({
      code: "OLD_EXCEL",
      message: OLD_EXCEL_MESSAGE,
    });
  });
});

const sheet = (rows: string) => xlsxWithSheet(worksheetXml(rows));
const badFile = (message: string) => ({ name: "DomainError", code: "BAD_FILE", message });

describe("xlsx cells", () => {
  it("places cells by their reference, pads skipped rows and reads prefixed elements", async () => {
    const prefixed = `<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
      <x:row r="2"><x:c r="C2" t="inlineStr"><x:is><x:t>a &amp; b</x:t></x:is></x:c></x:row>
      <x:row><x:c><x:v> 5 </x:v></x:c><x:c t="s"><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>`;
    expect(await readSheetFile(xlsxWithSheet(prefixed))).toEqual([
      [],
      ["", "", "a & b"],
      ["5", ""],
    ]);
  });

  it("decodes entities once: an escaped entity stays an entity", async () => {
    const rows = await readSheetFile(
      sheet(`<row r="1"><c r="A1" t="inlineStr"><is><t>&amp;lt; &#1587;</t></is></c></row>`),
    );
    expect(rows).toEqual([["&lt; س"]]);
  });

  it("without a relationship the first worksheet in the archive is read", async () => {
    const bytes = buildZip([
      { name: "xl/worksheets/data.xml", data: worksheetXml(`<row><c><v>1</v></c></row>`) },
    ]);
    expect(await readSheetFile(bytes)).toEqual([["1"]]);
  });
});

const zeros = (size: number) => new Uint8Array(size);

describe("damaged and hostile files", () => {
  it.each([
    ["not an archive at all", () => new Uint8Array([0x50, 0x4b, 3, 4, 0, 0]), DAMAGED_FILE],
    [
      "an entry whose data runs past the end",
      () => buildZip([{ name: "xl/worksheets/sheet1.xml", data: "<x/>", compressedSize: 1 << 30 }]),
      DAMAGED_FILE,
    ],
    [
      "an entry whose local header lies past the end",
      () => buildZip([{ name: "xl/worksheets/sheet1.xml", data: "<x/>", localOffset: 0x7fffffff }]),
      DAMAGED_FILE,
    ],
    [
      "a stream that does not inflate",
      () =>
        buildZip([
          {
            name: "xl/worksheets/sheet1.xml",
            data: "<x/>",
            rawData: new Uint8Array([0xff, 0xff, 0xff]),
          },
        ]),
      DAMAGED_FILE,
    ],
    ["broken XML", () => sheet(`<row><c><v>1</v></row>`), DAMAGED_FILE],
    [
      "a document type with entities",
      () =>
        xlsxWithSheet(
          `<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaa">]><worksheet><sheetData><row><c><v>&a;</v></c></row></sheetData></worksheet>`,
        ),
      DAMAGED_FILE,
    ],
    [
      "an archive without worksheets",
      () => buildZip([{ name: "xl/styles.xml", data: "<a/>" }]),
      NO_WORKSHEET,
    ],
    [
      "a zip bomb: one entry inflating past 128 MiB",
      () =>
        buildZip([
          {
            name: "xl/worksheets/sheet1.xml",
            data: "",
            rawData: deflateRawSync(zeros(129 * 1024 * 1024)),
          },
        ]),
      FILE_TOO_LARGE,
    ],
    [
      "wide rows of more cells than a sheet may hold",
      () => sheet(`<row>${"<c/>".repeat(16_384)}</row>\n`.repeat(184)),
      FILE_TOO_LARGE,
    ],
    [
      "more shared strings than a sheet has cells",
      () =>
        xlsxWithSheet(worksheetXml(`<row><c t="s"><v>0</v></c></row>`), [
          {
            name: "xl/sharedStrings.xml",
            data: `<sst>${"<si><t>x</t></si>".repeat(3_000_001)}</sst>`,
          },
        ]),
      FILE_TOO_LARGE,
    ],
    [
      "rows reaching for column 16,384 down to row 1,000,000",
      () => {
        const rows: string[] = [];
        for (let r = 1; r <= 1_000_000; r += 5000)
          rows.push(`<row r="${r}"><c r="XFD${r}"><v>1</v></c></row>`);
        return sheet(rows.join(""));
      },
      FILE_TOO_LARGE,
    ],
  ])(
    "%s is refused with a clear text",
    async (_case, bytes, message) => {
      await expect(readSheetFile(bytes())).rejects.toMatchObject(badFile(message));
    },
    // The bomb inflates 128 MiB before the cap stops it: slow on a loaded machine.
    120_000,
  );

  it("a cell reference past the last column is placed next, not padded to it", async () => {
    const rows = await readSheetFile(
      sheet(`<row r="1"><c r="A1"><v>a</v></c><c r="XFE1"><v>b</v></c></row>`),
    );
    expect(rows).toEqual([["a", "b"]]);
  });

  it("reads only the first sheet: a zip bomb in another sheet is never inflated", async () => {
    const bomb = deflateRawSync(zeros(129 * 1024 * 1024));
    const bytes = xlsxWithSheet(worksheetXml(`<row><c><v>1</v></c></row>`), [
      { name: "xl/worksheets/sheet2.xml", data: "", rawData: bomb },
    ]);
    expect(await readSheetFile(bytes)).toEqual([["1"]]);
  }, 60_000);

  it("keeps at most 131,068 bytes of a cell's text", async () => {
    const long = "x".repeat(200_000);
    const rows = await readSheetFile(
      sheet(`<row><c t="inlineStr"><is><t>${long}</t></is></c><c><v>${long}</v></c></row>`),
    );
    expect(rows[0].map((cell) => cell.length)).toEqual([131_068, 131_068]);
  });

  it("padding stops at row 1,000,000", async () => {
    const rows = await readSheetFile(sheet(`<row r="5000000"><c r="A5000000"><v>x</v></c></row>`));
    expect([rows.length, rows.at(-1)]).toEqual([1_000_001, ["x"]]);
  });

  it("leaves out entries of other methods and those the filter does not want", async () => {
    const bytes = buildZip([
      { name: "a.txt", data: "stored", method: 0 },
      { name: "b.txt", data: "deflated" },
      { name: "c.txt", data: "odd", method: 12 },
      { name: "skip.txt", data: "no" },
    ]);
    const entries = await readZip(bytes, (name) => name !== "skip.txt");
    expect(
      Object.fromEntries([...entries].map(([k, v]) => [k, new TextDecoder().decode(v)])),
    ).toEqual({
      "a.txt": "stored",
      "b.txt": "deflated",
    });
  });
});

describe("large text files", () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  // One cell past the 3,000,000 a sheet may fill, in rows of 1,000 cells, or a cell to a row.
  it.each([
    ["comma-separated", ",", 1000],
    ["tab-separated", "\t", 1000],
    ["one cell a row", ",", 1],
  ])("a %s file is refused as it is split", async (_case, delimiter, perRow) => {
    const row = Array.from({ length: perRow }, () => "7").join(delimiter) + "\n";
    const text = row.repeat(3_000_000 / perRow) + "7";
    await expect(readSheetFile(new TextEncoder().encode(text))).rejects.toMatchObject(
      badFile(FILE_TOO_LARGE),
    );
  });

  const workbook = (rows: string) =>
    `<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<Worksheet ss:Name="أصناف"><Table>${rows}</Table></Worksheet></Workbook>`;
  const rows = Array.from(
    { length: 20_000 },
    (_, i) =>
      `<Row><Cell><Data ss:Type="String">سكر ${i}</Data></Cell><Cell><Data>${i}</Data></Cell></Row>`,
  ).join("\n");
  const utf16 = (text: string) => {
    const bytes = new Uint8Array(2 + text.length * 2);
    bytes.set([0xff, 0xfe]);
    for (let i = 0; i < text.length; i++) {
      bytes[2 + 2 * i] = text.charCodeAt(i) & 0xff;
      bytes[3 + 2 * i] = text.charCodeAt(i) >> 8;
    }
    return bytes;
  };

  const table = `<html><body><table>${Array.from(
    { length: 20_000 },
    (_, i) => `<tr><td>سكر ${i}</td><td>${i}</td></tr>`,
  ).join("\n")}</table></body></html>`;

  it.each([
    ["an Excel 2003 XML workbook", workbook(rows)],
    ["an HTML table", table],
  ])(
    "%s of 20,000 rows read in steps rests as it goes and gives the rows read whole",
    async (_case, text) => {
      const bytes = new TextEncoder().encode(text);
      const { pace, reports } = notingPace();
      const paced = await readSheetFile(bytes, pace);
      expect(paced).toEqual(await readSheetFile(bytes));
      expect(paced).toHaveLength(20_000);
      expect(paced[19_999]).toEqual(["سكر 19999", "19999"]);
      // Many rests, each telling the rows read so far: never fewer than before, never past the end.
      expect(reports.length).toBeGreaterThan(20);
      expect(reports).toEqual([...reports].sort((a, b) => a - b));
      expect(reports.at(-1)).toBeGreaterThan(15_000);
      expect(reports.at(-1)).toBeLessThanOrEqual(20_000);
    },
  );

  it.each([
    ["UTF-8", (text: string) => new TextEncoder().encode(text)],
    ["UTF-16 with its mark", utf16],
  ])(
    "an Excel 2003 XML workbook in %s is read in parts, its text never decoded whole",
    async (_case, encode) => {
      const bytes = encode(workbook(rows));
      expect(bytes.length).toBeGreaterThan(1024 * 1024);
      const decode = vi.spyOn(TextDecoder.prototype, "decode");
      const read = await readSheetFile(bytes);
      expect(read).toHaveLength(20_000);
      expect(read[19_999]).toEqual(["سكر 19999", "19999"]);
      const longest = Math.max(
        ...decode.mock.calls.map(([input]) => (input as Uint8Array | undefined)?.length ?? 0),
      );
      expect(longest).toBeLessThanOrEqual(64 * 1024);
    },
  );
});
