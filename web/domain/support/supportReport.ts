// The device's health report for the support team: counts, ages and switches, never records.
import { DISK_FAILURE_REASONS, type DiskFailure } from "../diskFailures";
import { UNKNOWN_AGE_TEXT } from "../backups/backupWords";

export const HOUR_MS = 3_600_000;

export interface ShopPart {
  name: string;
  kind: "restaurant" | "shop";
  tables: number;
  lan: boolean;
  kitchen: boolean;
}

export interface DbPart {
  schema: number;
  ok: boolean;
  check?: string;
  /** The counts are null when the damaged file could not be counted. */
  products: number | null;
  invoices: number | null;
  invoices_today: number | null;
  clients: number | null;
  users: number | null;
}

export const DAMAGED_FILE_LINE = "ملف بيانات المحل تالف: يلزم استعادة آخر نسخة احتياطية سليمة.";

export interface BackupPart {
  age_h: number | null;
  external: boolean;
  external_age_h: number | null;
  external_error: string | null;
  exported_age_h: number | null;
  /** The newest snapshot was made by a clock that stood after now: `age_h` is not known. */
  age_unknown: boolean;
  external_age_unknown: boolean;
  /** Why the last backup run took no snapshot (a nearly full disk), or null. */
  error: string | null;
}

export type LinkPart =
  | {
      role: "cashier";
      online: boolean;
      queued: number;
      rejected: number;
      problem: string | null;
      away_h: number | null;
    }
  | {
      role: "main";
      devices: number;
      queued: number;
      rejected: number;
      /** Rows of `lan_devices` the shop network cannot read and skips, by rowid; absent when none. */
      unreadable_devices?: number[];
    };

export interface SupportReport {
  v: 1;
  at: string;
  app: string;
  platform: string;
  os?: string;
  shop: ShopPart;
  db: DbPart;
  backup: BackupPart;
  /** The disk's failure of the last write while it lasts, or null. */
  disk: { failure: DiskFailure; at: string } | null;
  printer: { mode: string; paper: number };
  link?: LinkPart;
  errors: unknown[];
}

export const QUICK_CHECK_KEPT = 200;
export const USER_AGENT_KEPT = 160;
const REVOKED_PROBLEM = "أُلغي الربط";

/** Milliseconds as hours with one decimal; null stays null. */
export function hoursOf(ms: number | null | undefined): number | null {
  if (typeof ms !== "number" || !Number.isFinite(ms)) return null;
  return Math.round((ms / HOUR_MS) * 10) / 10;
}

const truthy = (value: unknown) => Boolean(value);

/** A stored number, or a text that reads as one; anything else counts as 0. */
const countOrZero = (value: unknown): number => {
  const readable = typeof value === "number" || (typeof value === "string" && value.trim() !== "");
  return readable && Number.isFinite(Number(value)) ? Number(value) : 0;
};

export function shopPart(shop: Record<string, unknown>): ShopPart {
  const name = typeof shop.name === "string" && shop.name !== "" ? shop.name : "Dafrel";
  return {
    name,
    kind: shop.business_type === "restaurant" ? "restaurant" : "shop",
    tables: countOrZero(shop.table_count),
    lan: truthy(shop.lan_enabled),
    kitchen: truthy(shop.kitchen_screen),
  };
}

/** The section of a linked till, from the link client's status. */
export function cashierLinkPart(status: Record<string, unknown>): LinkPart {
  const problem =
    typeof status.problem === "string" && status.problem !== ""
      ? status.problem
      : status.revoked === true
        ? REVOKED_PROBLEM
        : null;
  return {
    role: "cashier",
    online: status.online === true,
    queued: countOrZero(status.pending),
    rejected: countOrZero(status.rejected),
    problem,
    away_h: hoursOf(typeof status.away_ms === "number" ? status.away_ms : null),
  };
}

/** Age text of an age in hours, for the message's summary. */
export function ageText(hours: number | null): string {
  if (hours === null) return "لا شيء";
  if (hours < 1) return "الآن";
  if (hours < 48) return "قبل " + Math.round(hours) + " ساعة";
  return "قبل " + Math.round(hours / 24) + " يومًا";
}

const backupAgeText = (hours: number | null, unknown: boolean) =>
  unknown ? UNKNOWN_AGE_TEXT : ageText(hours);

export function reportSummaryLines(report: SupportReport): string[] {
  const kind = report.shop.kind === "restaurant" ? "مطعم" : "محل";
  const { backup } = report;
  const lines = [
    `${report.shop.name} (${kind}) · Dafrel ${report.app} · ${report.platform}`,
    "آخر نسخة احتياطية: " +
      backupAgeText(backup.age_h, backup.age_unknown) +
      (backup.external
        ? " · على الفلاشة: " + backupAgeText(backup.external_age_h, backup.external_age_unknown)
        : ""),
  ];
  if (!report.db.ok) lines.push(DAMAGED_FILE_LINE);
  if (report.disk) lines.push(`${DISK_FAILURE_REASONS[report.disk.failure]} (آخر كتابة لم تتم)`);
  if (backup.error !== null) lines.push("تعذّرت آخر نسخة احتياطية: " + backup.error);
  if (report.errors.length > 0) lines.push("أخطاء غير متوقعة: " + report.errors.length);
  return lines;
}

export function supportMessage(report: SupportReport, code: string): string {
  return [
    "مرحبًا، عندي مشكلة في Dafrel:",
    "(اكتب المشكلة هنا)",
    "",
    ...reportSummaryLines(report),
    "",
    "تقرير الجهاز (لا تعدّله):",
    code,
  ].join("\n");
}
