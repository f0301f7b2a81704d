import { report } from "/report.js";
import { shell } from "/host.js";
import { findHeaderRow, readProductRows, readSheetFile } from "/sheets-reader.js";
import { deflated, SHEET, sheetXml, stored, text, zip } from "/sheet-files.js";

// The import reader in the engine: the committed fixtures, hostile archives made here with the
// engine's own compression, and (with ?rows=N) the time to read an N-row workbook.
const FIXTURES = [
  "calc.xlsx",
  "calc-2003.xml",
  "calc.html",
  "calc-1256-semicolon.csv",
  "calc-utf16-no-bom.txt",
  "library-rich-text-sheet2.xlsx",
  "library-inline-strings.xlsx",
  "calc.xls",
];

async function outcome(work) {
  try {
    return { ok: true, value: await work() };
  } catch (error) {
    return { ok: false, code: error?.code ?? null, message: String(error?.message ?? error) };
  }
}

async function candidates(bytes) {
  const rows = await readSheetFile(bytes);
  const { index, columns } = findHeaderRow(rows, "products");
  return { header: index, ...readProductRows(rows, index, columns) };
}

async function hostileFiles() {
  const wide = [];
  for (let r = 1; r <= 1_000_000; r += 5000) wide.push(`<row r="${r}"><c r="XFD${r}"><v>1</v></c></row>`);
  return {
    broken_xml: zip([stored(SHEET, sheetXml("<row><c><v>1</v></row>"))]),
    doctype: zip([stored(SHEET, `<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "a">]><worksheet>&a;</worksheet>`)]),
    broken_stream: zip([{ name: SHEET, method: 8, data: new Uint8Array([0xff, 0xff, 0xff]) }]),
    past_the_end: zip([{ ...stored(SHEET, sheetXml("")), compressedSize: 1 << 30 }]),
    zip_bomb: zip([{ name: SHEET, method: 8, data: await deflated(new Uint8Array(129 * 1024 * 1024)) }]),
    wide_rows: zip([{ name: SHEET, method: 8, data: await deflated(text(sheetXml(wide.join("")))) }]),
  };
}

async function workbookOf(rowCount) {
  const strings = ["الباركود", "اسم الصنف", "السعر", "الكلفة", "الكمية"];
  const rows = [`<row r="1">${strings.map((_, i) => `<c r="${"ABCDE"[i]}1" t="s"><v>${i}</v></c>`).join("")}</row>`];
  for (let r = 2; r <= rowCount + 1; r++) {
    strings.push(`صنف رقم ${r}`);
    rows.push(
      `<row r="${r}"><c r="A${r}"><v>${6290000000000 + r}</v></c><c r="B${r}" t="s"><v>${strings.length - 1}</v></c>` +
        `<c r="C${r}"><v>${r * 25}</v></c><c r="D${r}"><v>${r * 20}</v></c><c r="E${r}"><v>${r % 90}</v></c></row>`,
    );
  }
  const shared = `<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">${strings.map((s) => `<si><t>${s}</t></si>`).join("")}</sst>`;
  return zip([
    { name: SHEET, method: 8, data: await deflated(text(sheetXml(rows.join("")))) },
    { name: "xl/sharedStrings.xml", method: 8, data: await deflated(text(shared)) },
  ]);
}

const rowCount = Number(new URLSearchParams(location.search).get("rows") ?? 0);
if (rowCount > 0) {
  const bytes = await workbookOf(rowCount);
  const times = [];
  let items = 0;
  for (let round = 0; round < 3; round++) {
    const start = performance.now();
    items = (await candidates(bytes)).items.length;
    times.push(performance.now() - start);
  }
  report("sheets-bench", { rows: rowCount, items, bytes: bytes.length, ms: times });
} else {
  const fixtures = {};
  for (const name of FIXTURES) {
    const bytes = new Uint8Array(await (await fetch(`/sheets/${name}`)).arrayBuffer());
    fixtures[name] = await outcome(() => candidates(bytes));
  }
  const hostile = {};
  for (const [name, bytes] of Object.entries(await hostileFiles())) {
    hostile[name] = await outcome(() => readSheetFile(bytes));
  }
  report("sheets", { fixtures, hostile });
}
await shell("window.destroy");
