import { runPaced, runSteps, type Pace } from "./pace";
import { CellBudget, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { TextCollector, XmlScanner, type XmlHandler } from "./xmlScanner";

const PART_CHARACTERS = 64 * 1024;
const SPACE = new Uint8Array([0x20]);
const encoder = new TextEncoder();

/** A text as UTF-8 in parts, a pair of surrogates kept in one part. */
function* textParts(text: string): Generator<Uint8Array> {
  for (let at = 0; at < text.length; ) {
    let end = Math.min(text.length, at + PART_CHARACTERS);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last < 0xdc00) end--;
    yield encoder.encode(text.slice(at, end));
    at = end;
  }
}

/**
 * Hands the document to the scanner in parts, so it is never all held at once; after each part
 * the reading may rest, saying how many rows `read` counts.
 */
function* scan(
  source: string | Iterable<Uint8Array>,
  handler: XmlHandler,
  read: () => number,
): Generator<number, void> {
  const scanner = new XmlScanner(handler);
  for (const part of typeof source === "string" ? textParts(source) : source) {
    scanner.push(part);
    yield read();
  }
  scanner.end();
}

/**
 * The first worksheet of an Excel 2003 XML workbook (the whole document when it has none), read
 * as the document is scanned (its text, or its UTF-8 bytes in parts), cells counted as they come;
 * row index attributes are not read.
 */
export function spreadsheetMlRows(source: string | Iterable<Uint8Array>): SheetRows {
  return runSteps(spreadsheetMlSteps(source));
}

/** The same rows, resting between parts whenever the pace is due. */
export function spreadsheetMlRowsPaced(
  source: string | Iterable<Uint8Array>,
  pace: Pace | null,
): Promise<SheetRows> {
  return runPaced(spreadsheetMlSteps(source), pace);
}

function* spreadsheetMlSteps(source: string | Iterable<Uint8Array>): Generator<number, SheetRows> {
  let rows: SheetRows = [];
  let budget = new CellBudget();
  const data = new TextCollector(SHEET_LIMITS.cellTextBytes);
  // Where the reading stands: in the first worksheet (or before any), a row, a cell, its first
  // Data element, a line break inside it.
  let sheet: "before" | "inside" | "after" = "before";
  let depth = 0;
  let sheetDepth = 0;
  let row: string[] | null = null;
  let rowDepth = 0;
  let cell: { index: number; text: string | null } | null = null;
  let dataDepth = 0;
  let breakDepth = 0;

  const handler: XmlHandler = {
    open(tag) {
      depth++;
      if (sheet === "after") return;
      if (tag.name === "Worksheet" && sheet === "before") {
        // Rows before the first worksheet count only in a workbook without one.
        sheet = "inside";
        sheetDepth = depth;
        rows = [];
        budget = new CellBudget();
        row = cell = null;
        dataDepth = breakDepth = 0;
      } else if (row === null) {
        if (tag.name === "Row") [row, rowDepth] = [[], depth];
      } else if (cell === null) {
        if (tag.name === "Cell" && depth === rowDepth + 1) {
          cell = { index: Number(tag.attribute("Index")), text: null };
        }
      } else if (dataDepth === 0) {
        if (tag.name === "Data" && cell.text === null) dataDepth = depth;
      } else if (breakDepth === 0 && tag.name.toLowerCase() === "br") {
        data.add(SPACE, 0, 1);
        breakDepth = depth;
      }
    },
    close() {
      if (sheet === "after") {
        depth--;
        return;
      }
      if (breakDepth === depth) breakDepth = 0;
      else if (dataDepth === depth) {
        cell!.text = data.take().replace(/\s+/g, " ").trim();
        dataDepth = 0;
      } else if (cell !== null && depth === rowDepth + 1) {
        const { index } = cell;
        if (index > row!.length + 1 && index < SHEET_LIMITS.spreadsheetMlIndex) {
          budget.spend(index - 1 - row!.length);
          while (row!.length < index - 1) row!.push("");
        }
        budget.spend(1);
        row!.push(cell.text ?? "");
        cell = null;
      } else if (row !== null && depth === rowDepth) {
        budget.spend(1);
        rows.push(row);
        row = null;
      } else if (sheet === "inside" && depth === sheetDepth) sheet = "after";
      depth--;
    },
    text(bytes, start, end) {
      if (dataDepth > 0 && breakDepth === 0 && sheet !== "after") data.add(bytes, start, end);
    },
  };
  yield* scan(source, handler, () => rows.length);
  return rows;
}
