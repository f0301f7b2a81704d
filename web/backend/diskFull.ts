import { diskFailureOf } from "../domain/diskFailures";
import { errorText } from "./errorText";

/** What a sale or a change refused for a full disk tells the cashier. */
export const DISK_FULL_MESSAGE =
  "القرص ممتلئ، فلم تُحفظ العملية. أفرغ مكانًا على القرص ثم أعد المحاولة.";

export function isDiskFull(error: unknown): boolean {
  return diskFailureOf(errorText(error)) === "full";
}
