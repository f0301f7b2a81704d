// Words the link's screens share.
import { countedText, SALES } from "../../domain/countedNoun";

export const salesCountText = (n: number): string => countedText(n, SALES);

/** The sales screen's chip on a linked till. */
export function linkChipText(online: boolean, pending: number): string {
  if (online) return "متصل بالرئيسي";
  return pending > 0 ? `غير متصل · ${salesCountText(pending)} تنتظر` : "غير متصل · البيع يعمل";
}
