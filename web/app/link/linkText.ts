// Words the link's screens share.

export function salesCountText(n: number): string {
  if (n === 1) return "بيعة واحدة";
  if (n === 2) return "بيعتان";
  if (n >= 3 && n <= 10) return `${n} بيعات`;
  return `${n} بيعة`;
}

/** The sales screen's chip on a linked till. */
export function linkChipText(online: boolean, pending: number): string {
  if (online) return "متصل بالرئيسي";
  return pending > 0 ? `غير متصل · ${salesCountText(pending)} تنتظر` : "غير متصل · البيع يعمل";
}
