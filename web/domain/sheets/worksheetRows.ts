import type { Pace } from "./pace";
import type { ZipEntry } from "./readZip";
import { scanEntry } from "./scanEntry";
import { CellBudget, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { TextCollector } from "./xmlScanner";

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

/**
 * One pass over a worksheet as its XML inflates, with every cell and padded gap counted as it
 * comes. Counting (`strings` null) holds nothing but marks in `used` the shared strings the
 * cells name; building makes the rows.
 */
async function passOverSheet(
  sheet: ZipEntry,
  strings: readonly string[] | null,
  used: Uint8Array | null,
  pace: Pace | null,
): Promise<SheetRows> {
  const rows: SheetRows = [];
  const budget = new CellBudget();
  const valueText = new TextCollector(SHEET_LIMITS.cellTextBytes);
  const inlineText = new TextCollector(SHEET_LIMITS.cellTextBytes);
  let depth = 0;
  let rowCount = 0;
  let row: string[] | null = null;
  let inRow = false;
  let rowDepth = 0;
  let cellCount = 0;
  // The open cell: its column and type, the texts of its first `v` and first `is`.
  let inCell = false;
  let column: number | null = null;
  let type: string | null = null;
  let value: string | null = null;
  let inline: string | null = null;
  // Inside the cell's first `v`; inside its first `is`, and how many of its `t` are open.
  let inValue = false;
  let inInline = false;
  let openTexts = 0;

  const endCell = () => {
    const target = column !== null && column < SHEET_LIMITS.maxColumns ? column : cellCount;
    if (target > cellCount) budget.spend(target - cellCount);
    budget.spend(1);
    cellCount = Math.max(cellCount, target + 1);
    if (strings === null) {
      const index = type === "s" && value !== null ? Number(value) : -1;
      if (Number.isInteger(index) && index >= 0 && index < used!.length) used![index] = 1;
      return;
    }
    let text: string;
    if (type === "s") text = value === null ? "" : (strings[Number(value)] ?? "");
    else if (type === "inlineStr") text = inline ?? "";
    else text = value ?? "";
    while (row!.length < target) row!.push("");
    row![target] = text.trim();
  };

  await scanEntry(
    sheet,
    {
      open(tag) {
        depth++;
        if (!inRow) {
          if (tag.name !== "row") return;
          const number = Number(tag.attribute("r") ?? rowCount + 1);
          const reach = Math.min(
            Number.isInteger(number) ? number - 1 : rowCount,
            SHEET_LIMITS.maxRows,
          );
          if (reach > rowCount) {
            budget.spend(reach - rowCount);
            if (strings !== null) while (rows.length < reach) rows.push([]);
            rowCount = reach;
          }
          [inRow, rowDepth, cellCount] = [true, depth, 0];
          row = strings === null ? null : [];
        } else if (!inCell) {
          if (depth !== rowDepth + 1 || tag.name !== "c") return;
          [inCell, value, inline] = [true, null, null];
          column = columnOf(tag.attribute("r"));
          type = tag.attribute("t");
        } else if (depth === rowDepth + 2 && !inValue && !inInline) {
          if (tag.name === "v" && value === null) inValue = true;
          else if (tag.name === "is" && inline === null) inInline = true;
        } else if (inInline && tag.name === "t") openTexts++;
      },
      close(name) {
        if (inCell && depth === rowDepth + 2 && (inValue || inInline)) {
          if (inValue) value = valueText.take();
          else inline = inlineText.take();
          inValue = inInline = false;
          openTexts = 0;
        } else if (inInline && name === "t") openTexts--;
        else if (inCell && depth === rowDepth + 1) {
          endCell();
          inCell = false;
        } else if (inRow && depth === rowDepth) {
          budget.spend(1);
          if (row !== null) rows.push(row);
          rowCount++;
          inRow = false;
        }
        depth--;
      },
      text(bytes, start, end) {
        // Counting reads only the values that name shared strings.
        if (inValue && (strings !== null || type === "s")) valueText.add(bytes, start, end);
        else if (openTexts > 0 && strings !== null) inlineText.add(bytes, start, end);
      },
    },
    pace && { pace, done: () => rowCount },
  );
  return rows;
}

/** The shared strings a worksheet's cells name, marked by index; the sheet is only counted. */
export async function countWorksheet(
  sheet: ZipEntry,
  pace: Pace | null = null,
): Promise<Uint8Array> {
  const used = new Uint8Array(SHEET_LIMITS.cellsPerSheet);
  await passOverSheet(sheet, null, used, pace);
  return used;
}

/** The rows of a worksheet that `countWorksheet` has let through. */
export function worksheetRows(
  sheet: ZipEntry,
  strings: readonly string[],
  pace: Pace | null = null,
): Promise<SheetRows> {
  return passOverSheet(sheet, strings, null, pace);
}
