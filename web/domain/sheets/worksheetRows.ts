import type { ZipEntry } from "./readZip";
import { scanEntry } from "./scanEntry";
import { CellBudget, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { TextCollector, type XmlTag } from "./xmlScanner";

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

/** The cell being read: its reference and type, and the texts of its first `v` and `is`. */
interface OpenCell {
  column: number | null;
  type: string | null;
  value: string | null;
  inline: string | null;
}

/**
 * The rows of a worksheet, read as its XML inflates: every cell and padded gap is counted as it
 * comes, so a sheet past the cell limit is refused before it is held.
 */
export async function worksheetRows(
  sheet: ZipEntry,
  strings: readonly string[],
): Promise<SheetRows> {
  const rows: SheetRows = [];
  const budget = new CellBudget();
  const valueText = new TextCollector(SHEET_LIMITS.cellTextBytes);
  const inlineText = new TextCollector(SHEET_LIMITS.cellTextBytes);
  let depth = 0;
  let row: string[] | null = null;
  let rowDepth = 0;
  let cell: OpenCell | null = null;
  // Inside the cell's first `v`; inside its first `is`, and how many of its `t` are open.
  let inValue = false;
  let inInline = false;
  let openTexts = 0;

  const startRow = (tag: XmlTag) => {
    const number = Number(tag.attribute("r") ?? rows.length + 1);
    const reach = Math.min(
      Number.isInteger(number) ? number - 1 : rows.length,
      SHEET_LIMITS.maxRows,
    );
    if (reach > rows.length) budget.spend(reach - rows.length);
    while (rows.length < reach) rows.push([]);
    row = [];
    rowDepth = depth;
  };

  const endCell = (open: OpenCell, into: string[]) => {
    const { column } = open;
    const target = column !== null && column < SHEET_LIMITS.maxColumns ? column : into.length;
    if (target > into.length) budget.spend(target - into.length);
    while (into.length < target) into.push("");
    budget.spend(1);
    let text: string;
    if (open.type === "s") text = open.value === null ? "" : (strings[Number(open.value)] ?? "");
    else if (open.type === "inlineStr") text = open.inline ?? "";
    else text = open.value ?? "";
    into[target] = text.trim();
  };

  await scanEntry(sheet, {
    open(tag) {
      depth++;
      if (row === null) {
        if (tag.name === "row") startRow(tag);
      } else if (cell === null) {
        if (depth === rowDepth + 1 && tag.name === "c") {
          const type = tag.attribute("t");
          cell = { column: columnOf(tag.attribute("r")), type, value: null, inline: null };
        }
      } else if (depth === rowDepth + 2 && !inValue && !inInline) {
        if (tag.name === "v" && cell.value === null) inValue = true;
        else if (tag.name === "is" && cell.inline === null) inInline = true;
      } else if (inInline && tag.name === "t") openTexts++;
    },
    close(name) {
      if (cell !== null && depth === rowDepth + 2 && (inValue || inInline)) {
        if (inValue) cell.value = valueText.take();
        else cell.inline = inlineText.take();
        inValue = inInline = false;
        openTexts = 0;
      } else if (inInline && name === "t") openTexts--;
      else if (cell !== null && depth === rowDepth + 1) {
        endCell(cell, row!);
        cell = null;
      } else if (row !== null && depth === rowDepth) {
        budget.spend(1);
        rows.push(row);
        row = null;
      }
      depth--;
    },
    text(bytes, start, end) {
      if (inValue) valueText.add(bytes, start, end);
      else if (openTexts > 0) inlineText.add(bytes, start, end);
    },
  });
  return rows;
}
