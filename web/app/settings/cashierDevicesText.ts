// Words of the cashier devices panel. This program runs on any computer, so the main till is any
// computer running it; the firewall note is the one the other shop-network panel writes.
import type { ListedDevice } from "../../backend/network/deviceStore";
import type { SyncReject } from "../../backend/network/syncRejects";
import { formatDateTime, formatMoney } from "../format/format";
import { firewallNote } from "./lanText";

export const NO_LAN_BRIDGE_NOTE =
  "الجهاز الرئيسي يكون كمبيوترًا يعمل عليه Dafrel. الجوال يكون جهاز كاشير إضافيًا فقط.";

export const CASHIERS_INTRO =
  "أكثر من كاشير يبيعون معًا، كل واحد على جهازه: كمبيوتر يعمل عليه Dafrel أو جوال وتابلت أندرويد. هذا الجهاز هو الرئيسي: عنده كل الفواتير والتقارير والنسخ الاحتياطية، ومنه تُعدَّل الأصناف والأسعار. إن انقطعت الشبكة تتابع الأجهزة البيع، وتصل بيعاتها حين تعود.";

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
  const queued = till.queued > 0 ? ` · ${till.queued} تنتظر الوصول` : "";
  return `الجهاز ${till.device_no ?? "-"} · ${seen}${queued}`;
}

export function rejectedSaleText(sale: SyncReject): string {
  const total = typeof sale.total === "number" ? ` · ${formatMoney(sale.total)}` : "";
  return `${sale.op_id} · الجهاز ${sale.device_no}${total} · ${sale.message}`;
}
