import { errorText } from "./errorText";

/** What a sale or a change refused for a full disk tells the cashier. */
export const DISK_FULL_MESSAGE =
  "القرص ممتلئ، فلم تُحفظ العملية. أفرغ مكانًا على القرص ثم أعد المحاولة.";

// SQLite's words for a full disk, and the host's for a file it could not write.
const FULL_DISK = /database or disk is full|\(os error 28\)/;

export function isDiskFull(error: unknown): boolean {
  return FULL_DISK.test(errorText(error));
}
