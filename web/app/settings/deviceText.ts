import type { BackupFile, BackupRun } from "../../backend/backups/backupTypes";
import { rightToLeft } from "../../domain/isolates";
import { formatNumber } from "../format/format";

/** The support team's WhatsApp number, in international form without "+"; README names it. */
export const SUPPORT_WHATSAPP_NUMBER = "963930000000";

export const BACKUP_LIST_LENGTH = 20;

/** Age text of an age in milliseconds, as the device panel shows it. */
export function deviceAgeText(ms: number | null): string {
  if (ms === null) return "لا توجد بعد";
  const minutes = Math.floor(ms / 60_000);
  if (minutes < 1) return "الآن";
  if (minutes < 60) return "قبل " + minutes + " دقيقة";
  const hours = Math.floor(minutes / 60);
  if (hours < 24) {
    if (hours === 1) return "قبل ساعة";
    if (hours === 2) return "قبل ساعتين";
    return "قبل " + hours + " ساعات";
  }
  const days = Math.floor(hours / 24);
  if (days === 1) return "قبل يوم";
  if (days === 2) return "قبل يومين";
  return "قبل " + days + " أيام";
}

export interface ListedBackup extends BackupFile {
  place: "هذا الجهاز" | "الفلاشة";
}

/** Both folders' snapshots together, newest first, the same moment in both shown twice. */
export function mergedBackups(internal: BackupFile[], external: BackupFile[]): ListedBackup[] {
  return [
    ...internal.map((record) => ({ ...record, place: "هذا الجهاز" as const })),
    ...external.map((record) => ({ ...record, place: "الفلاشة" as const })),
  ]
    .sort((a, b) => (Date.parse(b.created_at) || 0) - (Date.parse(a.created_at) || 0))
    .slice(0, BACKUP_LIST_LENGTH);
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

export function snapshotDateText(iso: string): string {
  return new Date(iso).toLocaleString("ar-SY", { dateStyle: "medium", timeStyle: "short" });
}

export function supportLink(message: string): string {
  return `https://wa.me/${SUPPORT_WHATSAPP_NUMBER}?text=${encodeURIComponent(message)}`;
}

/** What an action says when done: a success text, a part of it that failed, or nothing. */
export type ActionWord = string | { failed: string } | null;

/** A run whose copy to the stick failed says so, in the run's own words, not as a success. */
export function backupRunWord(run: BackupRun, success: string): ActionWord {
  if (run.external === null || run.external.ok) return success;
  return { failed: "حُفظت النسخة على هذا الجهاز، وتعذّر نسخها إلى الفلاشة: " + run.external.error };
}
