import { isDomainError } from "../domain/errors";
import { DAMAGED_FILE_MESSAGE, isDamagedFile } from "./damagedFile";
import { DISK_FAILURE_MESSAGES, diskFailureCode } from "../domain/diskFailures";
import { DISK_FULL_MESSAGE, diskFailureOfError, isDiskFull } from "./diskFull";

/** The bridge envelope: every operation answers one, success or failure. */
export type OpResult<T = unknown> =
  | { ok: true; data: T }
  | { ok: false; code: string; message: string };

export const INTERNAL_MESSAGE = "حدث خطأ غير متوقع. لم تُحفظ العملية.";

export function failure(code: string, message: string): OpResult<never> {
  return { ok: false, code, message };
}

/** Called for a failure that is not a DomainError, before INTERNAL is answered. */
export type UnexpectedErrorSink = (op: string, error: unknown) => void;

/**
 * Runs one phase of an operation and turns its outcome into an OpResult. A DomainError passes
 * through as it is; anything else is reported to the sink and answered as INTERNAL, or as
 * DISK_FULL when the disk had no room for it, DISK_FAILING or DISK_READ_ONLY when the disk failed
 * to write it (a write failed at a commit may still be in the books: the words say it is not
 * known), or DATA_FILE_DAMAGED when the file is damaged.
 */
export async function runInEnvelope<T>(
  op: string,
  body: () => Promise<T>,
  onUnexpected: UnexpectedErrorSink,
): Promise<OpResult<T>> {
  try {
    const data = await body();
    return { ok: true, data: data === undefined ? (null as T) : data };
  } catch (error) {
    if (isDomainError(error)) return failure(error.code, error.message);
    try {
      onUnexpected(op, error);
    } catch (sinkError) {
      console.error("[dafrel] recording a failure failed", sinkError);
    }
    if (isDiskFull(error)) return failure("DISK_FULL", DISK_FULL_MESSAGE);
    const disk = diskFailureCode(diskFailureOfError(error));
    if (disk) return failure(disk, DISK_FAILURE_MESSAGES[disk]);
    if (isDamagedFile(error)) return failure("DATA_FILE_DAMAGED", DAMAGED_FILE_MESSAGE);
    return failure("INTERNAL", INTERNAL_MESSAGE);
  }
}
