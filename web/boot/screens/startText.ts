// Words of the start screens that offer the shop's snapshots.
import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";
import { formatDateTime } from "../../app/format/format";

/** What the snapshot holds: its last invoice number and sale count, or that it holds none. */
export function holdsText(snapshot: Pick<ShopSnapshot, "facts">): string {
  const { sales, last_invoice: last } = snapshot.facts;
  if (sales === 0) return "بلا مبيعات";
  // Plain digits, as the invoice number beside it is written.
  const count = `${sales} ${sales === 1 ? "فاتورة" : "فواتير"}`;
  return last === null ? count : `آخر فاتورة رقم ${last} · ${count}`;
}

export const placeText = (snapshot: Pick<ShopSnapshot, "place">) =>
  snapshot.place === "external" ? "الفلاشة" : "هذا الجهاز";

export function missingTitle(state: "missing" | "empty"): string {
  return state === "missing" ? "ملف بيانات المحل غير موجود" : "ملف بيانات المحل فارغ";
}

export function missingNote(state: "missing" | "empty"): string {
  const what =
    state === "missing"
      ? "لم يجد البرنامج ملف بيانات المحل (dafrel.db) في مجلد البيانات"
      : "ملف بيانات المحل (dafrel.db) في مجلد البيانات فارغ، حجمه صفر";
  return (
    what +
    "، وفي مجلد النسخ الاحتياطية نسخ من محلك. استعد أحدثها لتعود مبيعاتك وبياناتك، ولا يُحذف شيء."
  );
}

/** The second confirmation of a new shop: what goes aside, and that nothing is deleted. */
export function newShopWarning(snapshots: readonly ShopSnapshot[]): string {
  const newest = snapshots[0];
  return (
    `ستُنقل كل النسخ الاحتياطية الموجودة (أحدثها من ${formatDateTime(newest.created_at)}، ${holdsText(newest)}) ` +
    "إلى مجلد جانبي باسم «set-aside-…» داخل مجلد النسخ، ولا تُحذف، ثم يبدأ البرنامج محلًا جديدًا فارغًا " +
    "بلا مبيعات ولا أصناف ولا مستخدمين. لن تظهر بيانات المحل السابق حتى تستعيد إحدى تلك النسخ."
  );
}
