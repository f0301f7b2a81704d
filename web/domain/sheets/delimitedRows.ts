import { runPaced, runSteps, type Pace } from "./pace";
import { CellBudget } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";

// Characters split between two chances to rest.
const CHARS_PER_STEP = 16 * 1024;

const DELIMITERS = ["\t", ";", ","] as const;

/** Where the first `count` lines end: at the count-th line break, else at the text's end. */
function endOfLines(text: string, count: number): number {
  const breaks = /\r\n|\r|\n/g;
  let end = text.length;
  for (let line = 0; line < count; line++) {
    const found = breaks.exec(text);
    if (!found) return text.length;
    end = found.index;
  }
  return end;
}

/** The most frequent of tab, semicolon and comma in the first ten lines; earlier wins a tie. */
function guessDelimiter(text: string): string {
  const head = text.slice(0, endOfLines(text, 10));
  let best: string = DELIMITERS[0];
  let bestCount = -1;
  for (const delimiter of DELIMITERS) {
    const count = head.split(delimiter).length - 1;
    if (count > bestCount) [best, bestCount] = [delimiter, count];
  }
  return best;
}

/**
 * Rows of CSV or TSV text with the usual double-quote rules; every field trimmed. Cells are
 * counted as they are split, so a file past the sheet limits is refused before it is held whole.
 */
export function delimitedRows(text: string): SheetRows {
  return runSteps(delimitedSteps(text));
}

/** The same rows, resting whenever the pace is due. */
export function delimitedRowsPaced(text: string, pace: Pace | null): Promise<SheetRows> {
  return runPaced(delimitedSteps(text), pace);
}

function* delimitedSteps(text: string): Generator<number, SheetRows> {
  const delimiter = guessDelimiter(text);
  const budget = new CellBudget();
  const rows: SheetRows = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  let fieldStarted = false;
  const endField = () => {
    budget.spend(1);
    row.push(field.trim());
    field = "";
    fieldStarted = false;
  };
  const endRow = () => {
    endField();
    rows.push(row);
    row = [];
  };
  let nextStep = CHARS_PER_STEP;
  for (let i = 0; i < text.length; i++) {
    if (i >= nextStep) {
      nextStep = i + CHARS_PER_STEP;
      yield rows.length;
    }
    const ch = text[i];
    if (quoted) {
      if (ch !== '"') field += ch;
      else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = false;
    } else if (ch === '"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
    } else if (ch === delimiter) endField();
    else if (ch === "\n") endRow();
    else if (ch === "\r") {
      if (text[i + 1] === "\n") i++;
      endRow();
    } else {
      field += ch;
      fieldStarted = true;
    }
  }
  if (fieldStarted || field !== "" || row.length > 0) endRow();
  return rows;
}
