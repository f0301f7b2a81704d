// What the backups tell the owner, wherever it shows: the device panel and the support report.
import { countedText, type CountedNoun } from "../countedNoun";
import { DISK_FAILURE_REASONS, diskFailureOf } from "../diskFailures";
import { DomainError } from "../errors";
import { leftToRight } from "../isolates";

const SNAPSHOTS: CountedNoun = {
  none: "لا نسخ",
  single: "نسخة واحدة",
  dual: "نسختان",
  plural: "نسخ",
  tamyiz: "نسخة",
  singular: "نسخة",
};

/** What the last copy to the stick did to find room, or null when it needed nothing. */
export function madeRoomNote(deleted: readonly string[] | undefined): string | null {
  if (!deleted || deleted.length === 0) return null;
  return `لم تتّسع الفلاشة لكل النسخ، فحُذف منها أقدمها (${countedText(deleted.length, SNAPSHOTS)}) لتتّسع للجديدة`;
}

/** The age of a snapshot made by a clock that stood after now. */
export const UNKNOWN_AGE_TEXT = "تاريخها غير معروف (تغيّرت ساعة الجهاز بعدها)";

const ARABIC_LETTER = /[\u0621-\u064A]/;

/** A copy to the stick that failed on the way: the stick pulled out, full or refusing writes. */
export const STICK_COPY_FAILED = "لم تكتمل الكتابة على الفلاشة (هل نُزعت أو امتلأت أثناء النسخ؟)";

/** A snapshot on this device that failed. */
export const SNAPSHOT_FAILED = "تعذّر أخذ النسخة الاحتياطية على هذا الجهاز";

/**
 * A backup failure as the owner reads it: a refusal of our own keeps its words; the system's
 * words (its file and database errors are English) come after ours, for whoever helps.
 */
export function backupFailureText(lead: string, error: unknown): string {
  if (error instanceof DomainError) return error.message;
  const system = (error instanceof Error ? error.message : String(error ?? "")).trim();
  if (!system) return lead;
  // The disk's own failures are told in our words: the owner reads them, not only a helper.
  const disk = diskFailureOf(system);
  if (disk) return `${lead}: ${DISK_FAILURE_REASONS[disk]}`;
  // The host words some errors in Arabic itself; the rest read left to right in our sentence.
  return `${lead}. رسالة النظام: ${ARABIC_LETTER.test(system) ? system : leftToRight(system)}`;
}
