// Whether a failed call may still have been carried out: no answer came back (the bridge failed, or
// a linked till lost the main till's answer), so what was sent is kept and sent again under its id,
// unless the linked till follows its outcome itself. A linked till's OFFLINE says nothing was sent.
export function errorCode(error: unknown): string | undefined {
  const code = error && typeof error === "object" ? (error as { code?: unknown }).code : undefined;
  return typeof code === "string" ? code : undefined;
}

const LOST_ANSWER_CODES: ReadonlySet<string | undefined> = new Set([undefined, "OUTCOME_UNKNOWN"]);

export const answerLost = (error: unknown): boolean => LOST_ANSWER_CODES.has(errorCode(error));

/**
 * A lost answer the linked till follows by the change's id (a table's payment sent to the main
 * till): its link strip tells the outcome, so the screen need not hold the change to send again.
 */
export const outcomeFollowed = (error: unknown): boolean => errorCode(error) === "OUTCOME_UNKNOWN";

/**
 * The disk failed the sale's write: it may be in the books all the same (a flush that failed after
 * its rows reached the log), so it is as unsure as a lost answer and goes again under its id.
 */
const DISK_FAILED_CODES: ReadonlySet<string | undefined> = new Set([
  "DISK_FAILING",
  "DISK_READ_ONLY",
]);

export const diskFailed = (error: unknown): boolean => DISK_FAILED_CODES.has(errorCode(error));
