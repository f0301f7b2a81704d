/** How far a long operation has come, for the screen that waits on it. */
export type ProgressStep =
  | "backup"
  | "products"
  | "clients"
  | "invoices"
  | "debt_txns"
  | "expenses";

export interface ProgressReport {
  /** The operation reporting, e.g. "importLegacy". */
  op: string;
  step: ProgressStep;
  /** Records written so far and in all, when the step counts records. */
  done?: number;
  total?: number;
}

export type ProgressSink = (report: ProgressReport) => void;

/** Every this many records a counting step says where it is: often enough to move, rarely enough to cost nothing. */
export const PROGRESS_EVERY = 250;
