import { type DiskFailure, diskFailureOf } from "../domain/diskFailures";
import { errorText } from "./errorText";

/** What a sale or a change refused for a full disk tells the cashier. */
export const DISK_FULL_MESSAGE =
  "القرص ممتلئ، فلم تُحفظ العملية. أفرغ مكانًا على القرص ثم أعد المحاولة.";

/** Which failure of the disk an error tells, or null for anything else. */
export function diskFailureOfError(error: unknown): DiskFailure | null {
  return diskFailureOf(errorText(error));
}

export function isDiskFull(error: unknown): boolean {
  return diskFailureOfError(error) === "full";
}
