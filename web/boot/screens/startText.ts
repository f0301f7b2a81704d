// Words of the start screens that offer the shop's snapshots.
import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";
import { formatDateTime } from "../../app/format/format";
import { holdsText as copyHoldsText } from "../../app/shared/backupCopyText";

/** What the snapshot holds, read the one way every restore names a copy. */
export const holdsText = (snapshot: Pick<ShopSnapshot, "facts">): string =>
  copyHoldsText(snapshot.facts);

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
