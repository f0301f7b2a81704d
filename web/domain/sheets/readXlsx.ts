import { DomainError } from "../errors";
import { zipEntries, type ZipEntry } from "./readZip";
import type { Pace } from "./pace";
import { scanEntry } from "./scanEntry";
import { fileTooLarge, NO_WORKSHEET, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { countWorksheet, worksheetRows } from "./worksheetRows";
import { TextCollector, type XmlTag } from "./xmlScanner";

const SHARED_STRINGS = "xl/sharedStrings.xml";
const WORKBOOK = "xl/workbook.xml";
const WORKBOOK_RELS = "xl/_rels/workbook.xml.rels";
const WORKSHEETS = "xl/worksheets/";
const DEFAULT_SHEET = "xl/worksheets/sheet1.xml";

function wanted(name: string): boolean {
  if (name === SHARED_STRINGS || name === WORKBOOK || name === WORKBOOK_RELS) return true;
  if (!name.startsWith(WORKSHEETS) || !name.endsWith(".xml")) return false;
  return !name.slice(WORKSHEETS.length).includes("/");
}

/** The first element of the name and what `pick` reads from it, or null. */
async function firstOf(
  entry: ZipEntry | undefined,
  name: string,
  pick: (tag: XmlTag) => string | null,
) {
  let found: string | null = null;
  let seen = false;
  await scanEntry(entry, {
    open(tag) {
      if (seen || tag.name !== name) return;
      seen = true;
      found = pick(tag);
    },
    close() {},
    text() {},
  });
  return found;
}

/** The path of the workbook's first sheet, from its relationship; sheet1.xml without one. */
async function firstSheetPath(entries: Map<string, ZipEntry>): Promise<string> {
  const relationId = await firstOf(entries.get(WORKBOOK), "sheet", (tag) => tag.attribute("id"));
  if (relationId === null) return DEFAULT_SHEET;
  let target: string | null = null;
  let found = false;
  await scanEntry(entries.get(WORKBOOK_RELS), {
    open(tag) {
      if (found || tag.name !== "Relationship" || tag.attribute("Id") !== relationId) return;
      found = true;
      target = tag.attribute("Target");
    },
    close() {},
    text() {},
  });
  if (target === null) return DEFAULT_SHEET;
  return "xl/" + (target as string).replace(/^\/?xl\//, "").replace(/^\//, "");
}

/**
 * Each `si` as the texts of all its `t` elements; only those the sheet uses are kept, the others
 * read as empty. A sheet uses at most one string per cell, so a table longer than a sheet's cell
 * limit is refused rather than held.
 */
async function sharedStrings(
  entry: ZipEntry | undefined,
  used: Uint8Array,
  pace: Pace | null,
): Promise<string[]> {
  const strings: string[] = [];
  const text = new TextCollector(SHEET_LIMITS.cellTextBytes);
  let inItem = false;
  let inText = 0;
  await scanEntry(
    entry,
    {
      open(tag) {
        if (tag.name === "si") inItem = true;
        else if (inItem && tag.name === "t") inText++;
      },
      close(name) {
        if (name === "t" && inText > 0) inText--;
        else if (name === "si" && inItem) {
          inItem = false;
          if (strings.length >= SHEET_LIMITS.cellsPerSheet) throw fileTooLarge();
          strings.push(used[strings.length] ? text.take() : "");
        }
      },
      text(bytes, start, end) {
        if (inText > 0 && used[strings.length]) text.add(bytes, start, end);
      },
    },
    pace && { pace, done: () => 0 },
  );
  return strings;
}

/** The first sheet of an xlsx workbook as rows; stored values only, formulas not evaluated. */
export async function readXlsx(bytes: Uint8Array, pace: Pace | null = null): Promise<SheetRows> {
  const entries = new Map(zipEntries(bytes, wanted).map((entry) => [entry.name, entry]));
  const path = await firstSheetPath(entries);
  const sheet =
    entries.get(path) ?? [...entries.values()].find(({ name }) => name.startsWith(WORKSHEETS));
  if (!sheet) throw new DomainError("BAD_FILE", NO_WORKSHEET);
  // Counted first, so a sheet past the limits is refused before anything of it is held.
  const used = await countWorksheet(sheet, pace);
  const strings = await sharedStrings(entries.get(SHARED_STRINGS), used, pace);
  return worksheetRows(sheet, strings, pace);
}
