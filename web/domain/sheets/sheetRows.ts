/** A sheet as rows of trimmed cell texts, column 0 first; rows may differ in length. */
export type SheetRows = string[][];
