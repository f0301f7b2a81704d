// The disk's own failures as the system words them (SQLite's English, the host's "(os error N)"),
// and what the shop is told of each.

export type DiskFailure = "full" | "failing" | "read_only";

const KINDS: ReadonlyArray<[DiskFailure, RegExp]> = [
  ["full", /database or disk is full|\(os error 28\)/],
  // SQLite's words for every I/O error (a write, a flush, a read the disk refused), and EIO.
  ["failing", /disk I\/O error|\(os error 5\)/],
  // A file system the kernel turned read-only: SQLite's words, and EROFS.
  ["read_only", /attempt to write a readonly database|\(os error 30\)/],
];

/** Which failure of the disk a system's error text tells, or null for anything else. */
export function diskFailureOf(text: string): DiskFailure | null {
  return KINDS.find(([, words]) => words.test(text))?.[0] ?? null;
}

/** What to do once the disk fails, said after each of its failures. */
const WHAT_TO_DO = "لا تحفظ شيئًا آخر، واطلب المساعدة، وأعد تشغيل البرنامج بعد إصلاحه.";

/** The envelope's words for an operation the disk failed, by its code. */
export const DISK_FAILURE_MESSAGES = {
  DISK_FAILING: `القرص أو بطاقة التخزين في هذا الجهاز يتعطّل: فشلت الكتابة عليه، فلا يُعرف إن حُفظت العملية. ${WHAT_TO_DO}`,
  DISK_READ_ONLY: `القرص أو بطاقة التخزين في هذا الجهاز صار للقراءة فقط، فلا يُكتب عليه شيء. ${WHAT_TO_DO}`,
} as const;

export type DiskFailureCode = keyof typeof DISK_FAILURE_MESSAGES;

/** The envelope's code of a failing or read-only disk; a full disk has its own words. */
export function diskFailureCode(failure: DiskFailure | null): DiskFailureCode | null {
  if (failure === "failing") return "DISK_FAILING";
  if (failure === "read_only") return "DISK_READ_ONLY";
  return null;
}

/** A short reason in place of the system's English, where a sentence names what failed. */
export const DISK_FAILURE_REASONS: Record<DiskFailure, string> = {
  full: "القرص ممتلئ",
  failing: "القرص أو الفلاشة يتعطّل: فشلت الكتابة عليه",
  read_only: "القرص أو الفلاشة صار للقراءة فقط",
};
