import { report } from "/report.js";
import { shell } from "/host.js";
import { readSheetFile } from "/sheets-reader.js";
import { SHEET, zip } from "/sheet-files.js";

// One hostile workbook (?file=NAME) made here, then read once, for bench/hostile-sheets.mjs,
// which watches the engine's memory between the two reports. The sheets are deflated piece by
// piece, so making them leaves little behind to blur the reading's own growth.
const MiB = 1024 * 1024;
const INFLATE_LIMIT = 128 * MiB;
const encoder = new TextEncoder();
const SHEET_HEAD =
  '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>';
const SHEET_TAIL = "</sheetData></worksheet>";

async function deflatedPieces(pieces) {
  const stream = new CompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const out = new Response(stream.readable).arrayBuffer();
  let size = 0;
  for (const piece of pieces()) {
    const bytes = typeof piece === "string" ? encoder.encode(piece) : piece;
    size += bytes.length;
    await writer.ready;
    await writer.write(bytes);
  }
  await writer.close();
  return { data: new Uint8Array(await out), size };
}

/** A sheet of `head`, then `line(i)` for i = 0, 1, … while the whole stays within `bytes`. */
function* sheetLines(bytes, line) {
  yield SHEET_HEAD;
  let size = SHEET_HEAD.length + SHEET_TAIL.length;
  for (let i = 0; ; i++) {
    const next = line(i);
    size += encoder.encode(next).length;
    if (size > bytes) break;
    yield next;
  }
  yield SHEET_TAIL;
}

const WIDE = 16_384;
/** One row per line, each 16,384 cells made by `cell(row, column)`. */
const wideRow = (cell) => (r) => {
  let row = "<row>";
  for (let c = 0; c < WIDE; c++) row += cell(r, c);
  return row + "</row>\n";
};

const deflatedEntry = async (name, pieces) => ({ name, method: 8, ...(await deflatedPieces(pieces)) });

const FILES = {
  // Wide rows of valueless cells, about 35 MB: past the cell limit near its end.
  wide_rows_35mb: () => deflatedEntry(SHEET, () => sheetLines(35_000_000, wideRow(() => "<c><v/></c>"))),
  // Just under the inflate limit, every cell a text of its own: the most strings a sheet can ask for.
  distinct_texts_below_limit: () =>
    deflatedEntry(SHEET, () =>
      sheetLines(INFLATE_LIMIT - 1, wideRow((r, c) => `<c t="inlineStr"><is><t>${String(r * WIDE + c).padStart(7, "0")}</t></is></c>`)),
    ),
  // Just under the inflate limit of empty rows.
  empty_rows_below_limit: () =>
    deflatedEntry(SHEET, () => sheetLines(INFLATE_LIMIT - 1, () => "<row/>".repeat(1000))),
  // One entry of zeros inflating past the limit.
  zip_bomb: () =>
    deflatedEntry(SHEET, function* () {
      const zeros = new Uint8Array(MiB);
      for (let i = 0; i < 129; i++) yield zeros;
    }),
  // A small sheet beside shared strings just under the inflate limit, each string its own.
  shared_strings_below_limit: async () => [
    await deflatedEntry(SHEET, () => sheetLines(1000, () => '<row><c t="s"><v>1</v></c></row>')),
    await deflatedEntry("xl/sharedStrings.xml", function* () {
      const head = '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">';
      yield head;
      let size = head.length + 6;
      for (let i = 0; ; i++) {
        let piece = "";
        for (let k = 0; k < 1000; k++) piece += `<si><t>${String(i * 1000 + k).padStart(9, "0")}</t></si>`;
        size += piece.length;
        if (size > INFLATE_LIMIT - 1) break;
        yield piece;
      }
      yield "</sst>";
    }),
  ],
};

const name = new URLSearchParams(location.search).get("file");
const made = await FILES[name]();
const entries = Array.isArray(made) ? made : [made];
const bytes = zip(entries.map(({ name: entry, method, data }) => ({ name: entry, method, data })));
const plain = entries.reduce((sum, entry) => sum + entry.size, 0);
report("hostile-ready", { file: name, bytes: bytes.length, plain });
// A moment for the engine to settle after making the file.
await new Promise((done) => setTimeout(done, 1500));
report("hostile-start", null);
const start = performance.now();
let outcome;
try {
  const rows = await readSheetFile(bytes);
  outcome = { ok: true, rows: rows.length, cells: rows.reduce((sum, row) => sum + row.length, 0) };
} catch (error) {
  outcome = { ok: false, code: error?.code ?? null, message: String(error?.message ?? error) };
}
report("hostile-read", { ms: performance.now() - start, outcome });
await new Promise((done) => setTimeout(done, 300));
await shell("window.destroy");
