// Words of the cashier devices panel. This program is built for computers only, so the main till
// and every till linked to it are computers running it; the firewall note is the one the other
// shop-network panel writes.
import type { ListedDevice } from "../../backend/network/deviceStore";
import type { SellerAdded, SyncReject } from "../../backend/network/syncRejects";
import type { TillResend } from "../../backend/network/tillHoldings";
import { countedText, SALES } from "../../domain/countedNoun";
import { formatDateTime, formatMoney } from "../format/format";
import { firewallNote } from "./lanText";

export const NO_LAN_BRIDGE_NOTE =
  "ربط أجهزة الكاشير من برنامج Dafrel على الكمبيوتر: الجهاز الرئيسي وكل جهاز كاشير إضافي كمبيوتر يعمل عليه Dafrel.";

export const CASHIERS_INTRO =
  "أكثر من كاشير يبيعون معًا، كل واحد على جهازه: كمبيوتر آخر يعمل عليه Dafrel على شبكة المحل نفسها. هذا الجهاز هو الرئيسي: عنده كل الفواتير والتقارير والنسخ الاحتياطية، ومنه تُعدَّل الأصناف والأسعار. إن انقطعت الشبكة تتابع الأجهزة البيع، وتصل بيعاتها حين تعود.";

export function networkNotes(port: number | null): string[] {
  return [
    "على الجهاز الجديد: ثبّت Dafrel، واضغط في أول شاشة «هذا جهاز كاشير إضافي»، ثم اكتب العنوان والرمز. يدخل كل كاشير هناك برمزه نفسه.",
    `كل الأجهزة على شبكة واحدة (راوتر المحل)، دون إنترنت. ${firewallNote(port)} وإن تغيّر عنوان هذا الجهاز، تجده الأجهزة وحدها.`,
    "لا يصل إلى شيء من ليس مربوطًا، حتى لو كان على الوايفاي نفسه: كل جهاز برمز منك، والاتصال مشفَّر.",
  ];
}

export function tillLineText(till: ListedDevice): string {
  const seen = till.last_seen_at
    ? `آخر اتصال: ${formatDateTime(till.last_seen_at)}`
    : "لم يتصل بعد";
  const queued = till.queued > 0 ? ` · ${countedText(till.queued, SALES)} تنتظر الوصول` : "";
  return `الجهاز ${till.device_no ?? "-"} · ${seen}${queued}`;
}

export function rejectedSaleText(sale: SyncReject): string {
  const total = typeof sale.total === "number" ? ` · ${formatMoney(sale.total)}` : "";
  return `${sale.op_id} · الجهاز ${sale.device_no}${total} · ${sale.message}`;
}

export const RESENT_INTRO =
  "بيعات استلمها هذا الجهاز من أجهزة الكاشير ثم لم تعد في بياناته (استُعيدت نسخة أقدم منها)، فأرسلها كل جهاز من جديد، كل واحدة مرة. ما لم يُقبل منها يظهر مع البيعات التي لم تُقبل:";

export function resentSalesText(resend: TillResend): string {
  return `الجهاز ${resend.device_no} · ${countedText(resend.count, SALES)} · ${formatDateTime(resend.reported_at)}`;
}

export const SELLERS_ADDED_INTRO =
  "كاشير باع على جهاز كاشير ولم يكن في بيانات هذا الجهاز (استُعيدت نسخة أقدم من إضافته)، فأُضيف كاشيرًا برمزه نفسه لتدخل بيعاته. راجعه في المستخدمين:";

export function sellerAddedText(seller: SellerAdded): string {
  return `${seller.name} · الجهاز ${seller.device_no} · ${formatDateTime(seller.reported_at)}`;
}
