import { DomainError } from "../errors";

export const DAMAGED_FILE = "الملف تالف أو ليس ملف Excel";
export const NO_WORKSHEET = "لم أجد ورقة بيانات في ملف Excel";
export const FILE_TOO_LARGE = "الملف أكبر من أن يُقرأ. قسّمه إلى ملفات أصغر ثم اختره هنا.";
export const OLD_EXCEL_MESSAGE =
  "هذا ملف Excel قديم (xls). افتحه في Excel واحفظه باسم «xlsx» أو «CSV»، ثم اختره هنا.";

export const damagedFile = (): DomainError => new DomainError("BAD_FILE", DAMAGED_FILE);
export const fileTooLarge = (): DomainError => new DomainError("BAD_FILE", FILE_TOO_LARGE);

/**
 * Limits on what a file may make us hold: far above any real export (the import takes 20,000
 * rows), far below what a damaged or hostile file could ask for.
 */
export const SHEET_LIMITS = {
  /** Bytes one archive entry may inflate to. */
  inflatedBytesPerEntry: 128 * 1024 * 1024,
  /**
   * Cells one sheet may fill, padding included (an empty padded row counts as one), and strings
   * its shared table may hold. Counted as the sheet is read, so a refused one is never held whole.
   */
  cellsPerSheet: 3_000_000,
  maxRows: 1_000_000,
  /** Bytes of one cell's text kept: Excel holds 32,767 characters, each at most 4 bytes. */
  cellTextBytes: 32_767 * 4,
  maxColumns: 16_384,
  spreadsheetMlIndex: 1000,
  maxColspan: 50,
} as const;

/** Counts the cells a sheet fills and refuses the file once the cap is reached. */
export class CellBudget {
  private used = 0;

  spend(cells: number): void {
    this.used += cells;
    if (this.used > SHEET_LIMITS.cellsPerSheet) throw fileTooLarge();
  }
}
