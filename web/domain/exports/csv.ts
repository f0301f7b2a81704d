/** CSV text for spreadsheet programs: every cell quoted, lines ended by a line feed alone. */

// A spreadsheet runs a cell that begins with one of these as a formula; a client's name must not.
const FORMULA_START = /^[=+\-@\t\r]/;

/** One quoted cell; text that a spreadsheet would read as a formula gets a leading apostrophe. */
export function csvCell(value: unknown): string {
  if (value === undefined || value === null) return '""';
  let text = String(value);
  if (typeof value === "string" && FORMULA_START.test(text)) text = "'" + text;
  return `"${text.replaceAll('"', '""')}"`;
}

/** The header holds the first row's keys in their order; no rows give the empty text. */
export function toCsv(rows: readonly Record<string, unknown>[]): string {
  if (rows.length === 0) return "";
  const keys = Object.keys(rows[0]);
  const lines = [keys.map(csvCell).join(",")];
  for (const row of rows) lines.push(keys.map((key) => csvCell(row[key])).join(","));
  return lines.join("\n");
}

/** The byte-order mark lets spreadsheet programs read the Arabic text as UTF-8. */
export function csvFileText(rows: readonly Record<string, unknown>[]): string {
  return "\uFEFF" + toCsv(rows);
}
