import { errorText } from "./errorText";

/** What an operation refused because the shop's data file is damaged tells the user. */
export const DAMAGED_FILE_MESSAGE =
  "ملف بيانات المحل تالف، فلم تتم العملية. استعد آخر نسخة احتياطية سليمة: الإعدادات ← هذا الجهاز ← استعادة نسخة.";

// SQLite's words for a file whose pages are not what they should be, or not a database at all.
const DAMAGED = /database disk image is malformed|malformed database schema|file is not a database/;

export function isDamagedFile(error: unknown): boolean {
  return DAMAGED.test(errorText(error));
}
