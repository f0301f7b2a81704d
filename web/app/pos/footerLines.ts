// The footer's words: today's invoices and where the last backups stand.
import { countedText, DAYS_AFTER } from "../../domain/countedNoun";
import { businessDate, dayStartMinute } from "../../domain/dates";
import type { DiskFailure } from "../../domain/diskFailures";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** An age in words; null is a backup that was never taken. */
export function agoText(ms: number | null | undefined): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms)) return "لا يوجد";
  if (ms < MINUTE) return "الآن";
  if (ms < HOUR) return `منذ ${Math.floor(ms / MINUTE)} د`;
  if (ms < DAY) return `منذ ${Math.floor(ms / HOUR)} س`;
  return `منذ ${countedText(Math.floor(ms / DAY), DAYS_AFTER)}`;
}

export interface BackupStatusFields {
  age_ms: number | null;
  can_export: boolean;
  exported_age_ms: number | null;
  external_dir: string | null;
  external_age_ms: number | null;
  external_error: string | null;
}

export interface FooterLine {
  text: string;
  warn: boolean;
}

export function backupLines(status: BackupStatusFields): FooterLine[] {
  const lines: FooterLine[] = [
    { text: `آخر نسخة احتياطية: ${agoText(status.age_ms)}`, warn: false },
  ];
  if (status.can_export) {
    if (status.exported_age_ms === null)
      lines.push({ text: "لا توجد نسخة خارج الجهاز", warn: true });
    else
      lines.push({
        text: `خارج الجهاز: ${agoText(status.exported_age_ms)}`,
        warn: status.exported_age_ms > 7 * DAY,
      });
  } else if (status.external_dir) {
    if (status.external_error) lines.push({ text: "الفلاشة غير موصولة", warn: true });
    else
      lines.push({
        text: `على الفلاشة: ${agoText(status.external_age_ms)}`,
        warn: (status.external_age_ms ?? Infinity) > 3 * DAY,
      });
  } else {
    lines.push({ text: "لا توجد نسخة على فلاشة", warn: true });
  }
  return lines;
}

/** What the footer says in red in place of «كل الفواتير محفوظة على هذا الجهاز» while the disk fails. */
export const DISK_ALARMS: Record<DiskFailure, string> = {
  failing:
    "القرص أو بطاقة التخزين يتعطّل: لم تُكتب آخر عملية. لا تحفظ شيئًا آخر، واطلب المساعدة، وأعد التشغيل بعد إصلاحه",
  read_only:
    "القرص أو بطاقة التخزين صار للقراءة فقط: لا يُحفظ شيء. اطلب المساعدة، وأعد التشغيل بعد إصلاحه",
  full: "القرص ممتلئ: لم تُحفظ آخر عملية. أفرغ مكانًا على القرص",
};

export interface FooterState {
  backup: FooterLine[];
  /** The disk's failure of the last write, or null while writes reach it. */
  disk: DiskFailure | null;
}

export function footerState(
  status: BackupStatusFields & { disk_failure?: DiskFailure | null },
): FooterState {
  return { backup: backupLines(status), disk: status.disk_failure ?? null };
}

/** Invoices of today's business day that are not void. */
export function todaysCount(
  invoices: ReadonlyArray<{ status?: unknown; created_at?: unknown }>,
  shop: unknown,
  now: Date,
): number {
  const dayStart = dayStartMinute(shop);
  const today = businessDate(now, dayStart);
  return invoices.filter(
    (invoice) =>
      invoice.status !== "void" &&
      typeof invoice.created_at === "string" &&
      businessDate(invoice.created_at, dayStart) === today,
  ).length;
}
