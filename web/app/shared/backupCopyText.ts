// How a backup copy is named to the owner, on the start screens and in the device panel alike: when
// it was taken, its last invoice and how many it holds, so the staff know what came after it.
import type { BackupCopy } from "../../backend/backups/backupCopy";
import type { DbFileFacts } from "../../boot/platform.types";
import { formatDateTime } from "../format/format";

/** What a copy holds: its last invoice (number and time) and its invoice count, or no sales. */
export function holdsText(facts: DbFileFacts): string {
  const { sales, last_invoice: last, last_invoice_at: at } = facts;
  if (sales === 0) return "بلا مبيعات";
  // Plain digits, as the invoice number beside it is written.
  const count = `${sales} ${sales === 1 ? "فاتورة" : "فواتير"}`;
  if (last === null) return count;
  const when = at ? ` في ${formatDateTime(at)}` : "";
  return `آخر فاتورة رقم ${last}${when} · ${count}`;
}

/** The copy by its time and what it holds. */
export function copyText(copy: BackupCopy): string {
  const taken = copy.created_at ? `نسخة ${formatDateTime(copy.created_at)}` : "نسخة لا يُعرف وقتها";
  return `${taken} (${holdsText(copy.facts)})`;
}

const AFTER_IT =
  "ما سُجّل بعد آخر فاتورة فيها ليس فيها: راجعوا الفواتير والطاولات وتذاكر المطبخ التي بعدها.";

/** The confirmation before a restore, naming the copy. */
export function restoreQuestion(copy: BackupCopy): string {
  return (
    `استعادة ${copyText(copy)}؟\n` +
    "كل ما سُجّل بعدها سيختفي من الشاشات (يبقى محفوظًا جانبًا على الجهاز)."
  );
}

/** The words once a restore stood, naming the copy; `signIn` says how to go on. */
export function restoredText(copy: BackupCopy, signIn: string): string {
  return `تمت الاستعادة: ${copyText(copy)}. ${AFTER_IT} ${signIn}`;
}
