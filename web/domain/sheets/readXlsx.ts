import { DomainError } from "../errors";
import { readZip } from "./readZip";
import { CellBudget, NO_WORKSHEET, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import {
  attributeNamed,
  childrenNamed,
  elementsNamed,
  firstNamed,
  parseXml,
  textsOf,
} from "./xmlDocument";

const SHARED_STRINGS = "xl/sharedStrings.xml";
const WORKBOOK = "xl/workbook.xml";
const WORKBOOK_RELS = "xl/_rels/workbook.xml.rels";
const WORKSHEETS = "xl/worksheets/";
const DEFAULT_SHEET = "xl/worksheets/sheet1.xml";

const utf8 = new TextDecoder("utf-8");
const xmlOf = (bytes: Uint8Array | undefined): Document | null =>
  bytes ? parseXml(utf8.decode(bytes)) : null;

function wanted(name: string): boolean {
  if (name === SHARED_STRINGS || name === WORKBOOK || name === WORKBOOK_RELS) return true;
  if (!name.startsWith(WORKSHEETS) || !name.endsWith(".xml")) return false;
  return !name.slice(WORKSHEETS.length).includes("/");
}

function sharedStrings(document: Document | null): string[] {
  return document ? elementsNamed(document, "si").map((item) => textsOf(item, "t")) : [];
}

/** The path of the workbook's first sheet, from its relationship; sheet1.xml without one. */
function firstSheetPath(workbook: Document | null, rels: Document | null): string {
  const sheet = workbook ? firstNamed(workbook, "sheet") : null;
  const relationId = sheet ? attributeNamed(sheet, "id") : null;
  const relation = rels
    ? elementsNamed(rels, "Relationship").find((rel) => attributeNamed(rel, "Id") === relationId)
    : undefined;
  const target = relation ? attributeNamed(relation, "Target") : null;
  if (relationId === null || target === null) return DEFAULT_SHEET;
  return "xl/" + target.replace(/^\/?xl\//, "").replace(/^\//, "");
}

/** Column index of a cell reference's letters (A is 0, AA is 26); null without letters. */
function columnOf(reference: string | null): number | null {
  const letters = reference ? /^[A-Za-z]+/.exec(reference) : null;
  if (!letters) return null;
  let column = 0;
  for (const letter of letters[0].toUpperCase()) {
    column = column * 26 + (letter.charCodeAt(0) - 64);
    if (column > SHEET_LIMITS.maxColumns) return column - 1;
  }
  return column - 1;
}

function cellValue(cell: Element, strings: readonly string[]): string {
  const type = attributeNamed(cell, "t");
  const value = childrenNamed(cell, "v")[0]?.textContent ?? null;
  if (type === "s") return value === null ? "" : (strings[Number(value)] ?? "");
  if (type === "inlineStr") {
    const inline = childrenNamed(cell, "is")[0];
    return inline ? textsOf(inline, "t") : "";
  }
  return value ?? "";
}

function sheetRows(sheet: Document, strings: readonly string[]): SheetRows {
  const rows: SheetRows = [];
  const budget = new CellBudget();
  for (const rowElement of elementsNamed(sheet, "row")) {
    const number = Number(attributeNamed(rowElement, "r") ?? rows.length + 1);
    const reach = Math.min(
      Number.isInteger(number) ? number - 1 : rows.length,
      SHEET_LIMITS.maxRows,
    );
    if (reach > rows.length) budget.spend(reach - rows.length);
    while (rows.length < reach) rows.push([]);
    const row: string[] = [];
    for (const cell of childrenNamed(rowElement, "c")) {
      const column = columnOf(attributeNamed(cell, "r"));
      const target = column !== null && column < SHEET_LIMITS.maxColumns ? column : row.length;
      if (target > row.length) budget.spend(target - row.length);
      while (row.length < target) row.push("");
      budget.spend(1);
      row[target] = cellValue(cell, strings).trim();
    }
    budget.spend(1);
    rows.push(row);
  }
  return rows;
}

/** The first sheet of an xlsx workbook as rows; stored values only, formulas not evaluated. */
export async function readXlsx(bytes: Uint8Array): Promise<SheetRows> {
  const entries = await readZip(bytes, wanted);
  const path = firstSheetPath(xmlOf(entries.get(WORKBOOK)), xmlOf(entries.get(WORKBOOK_RELS)));
  const sheetBytes =
    entries.get(path) ?? [...entries].find(([name]) => name.startsWith(WORKSHEETS))?.[1] ?? null;
  if (!sheetBytes) throw new DomainError("BAD_FILE", NO_WORKSHEET);
  return sheetRows(xmlOf(sheetBytes)!, sharedStrings(xmlOf(entries.get(SHARED_STRINGS))));
}
