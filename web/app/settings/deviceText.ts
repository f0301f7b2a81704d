import type { BackupCopy } from "../../backend/backups/backupCopy";
import type { BackupFile, BackupRun } from "../../backend/backups/backupTypes";
import { countedText, DAYS_AFTER, HOURS_AFTER, MINUTES_AFTER } from "../../domain/countedNoun";
import { madeRoomNote, UNKNOWN_AGE_TEXT } from "../../domain/backups/backupWords";
import { orderOfName } from "../../domain/backups/snapshotNames";
import { leftToRight, rightToLeft } from "../../domain/isolates";
import { formatDateTime, formatNumber } from "../format/format";
import { holdsText } from "../shared/backupCopyText";

/** The support team's WhatsApp number, in international form without "+"; README names it. */
export const SUPPORT_WHATSAPP_NUMBER = "963930000000";

export const BACKUP_LIST_LENGTH = 20;

const UNKNOWN_DATE_TEXT = "تاريخها غير معروف";

/** Age text of an age in milliseconds, as the device panel shows it: "قبل 9 دقائق". */
export function deviceAgeText(ms: number | null): string {
  if (ms === null) return "لا توجد بعد";
  const minutes = Math.floor(ms / 60_000);
  if (minutes < 1) return "الآن";
  if (minutes < 60) return "قبل " + countedText(minutes, MINUTES_AFTER);
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return "قبل " + countedText(hours, HOURS_AFTER);
  return "قبل " + countedText(Math.floor(hours / 24), DAYS_AFTER);
}

export interface ListedBackup extends BackupFile {
  place: "هذا الجهاز" | "الفلاشة";
}

/**
 * Both folders' snapshots together, the last made first (by the order their names keep, not by
 * a clock that may have been wrong), the same snapshot in both shown twice.
 */
export function mergedBackups(internal: BackupFile[], external: BackupFile[]): ListedBackup[] {
  return [
    ...internal.map((record) => ({ ...record, place: "هذا الجهاز" as const })),
    ...external.map((record) => ({ ...record, place: "الفلاشة" as const })),
  ]
    .sort((a, b) => orderOfName(b.file) - orderOfName(a.file))
    .slice(0, BACKUP_LIST_LENGTH);
}

/** The age fact of a folder: its newest snapshot's age, or why that age is not known. */
export function folderAgeText(ms: number | null, unknown: boolean): string {
  return unknown ? UNKNOWN_AGE_TEXT : deviceAgeText(ms);
}

/** A file's size in Arabic units, number and unit kept together whatever stands around them. */
export function fileSizeText(bytes: number): string {
  const kilobytes = Math.max(0, bytes) / 1024;
  const size =
    kilobytes < 1024
      ? `${formatNumber(Math.round(kilobytes))} كيلوبايت`
      : `${formatNumber(Math.round((kilobytes / 1024) * 10) / 10)} ميغابايت`;
  return rightToLeft(size);
}

/** A snapshot as the list names it: its date, unless the clock that made it stood after now. */
export function snapshotTitle(record: BackupFile, nowMs: number): string {
  const date =
    Date.parse(record.created_at) > nowMs ? UNKNOWN_DATE_TEXT : formatDateTime(record.created_at);
  return record.before_restore ? "البيانات قبل استعادة " + date : date;
}

/**
 * The question before a restore, naming the copy by its time (true whatever the clock said when it
 * was made) and by what it holds.
 */
export function restoreQuestion(
  record: BackupFile | null,
  nowMs: number,
  copy: BackupCopy,
): string {
  const what =
    record === null
      ? copy.created_at === null
        ? "نسخة لا يُعرف وقتها"
        : "نسخة " + formatDateTime(copy.created_at)
      : record.before_restore
        ? snapshotTitle(record, nowMs)
        : "نسخة " + snapshotTitle(record, nowMs);
  return (
    "استعادة " +
    what +
    ` (${holdsText(copy.facts)})` +
    "؟\nكل ما سُجّل بعد أخذها سيختفي من الشاشات (يبقى في نسخة على الجهاز تُؤخذ قبل الاستعادة)."
  );
}

/** When no browser took the support link: where to send the report by hand. */
export const SUPPORT_NOT_OPENED = `لم يُفتح المتصفح على هذا الجهاز لإرسال التقرير. اكتب للدعم على واتساب من هاتفك: ${leftToRight(`+${SUPPORT_WHATSAPP_NUMBER}`)}`;

export function supportLink(message: string): string {
  return `https://wa.me/${SUPPORT_WHATSAPP_NUMBER}?text=${encodeURIComponent(message)}`;
}

/** What an action says when done: a success text, a part of it that failed, or nothing. */
export type ActionWord = string | { failed: string } | null;

/** A run whose copy to the stick failed says so, in the run's own words, not as a success. */
export function backupRunWord(run: BackupRun, success: string): ActionWord {
  if (run.external === null) return success;
  if (run.external.ok) {
    const note = madeRoomNote(run.external.made_room);
    return note === null ? success : success + ". " + note;
  }
  return { failed: "حُفظت النسخة على هذا الجهاز، وتعذّر نسخها إلى الفلاشة: " + run.external.error };
}
