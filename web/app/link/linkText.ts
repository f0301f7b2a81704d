// Words the link's screens share.
import type { AwaitedOutcome } from "../../backend/link/linkStatus";
import { countedText, SALES } from "../../domain/countedNoun";

export const salesCountText = (n: number): string => countedText(n, SALES);

/** The sales screen's chip on a linked till. */
export function linkChipText(online: boolean, pending: number): string {
  if (online) return "متصل بالرئيسي";
  return pending > 0 ? `غير متصل · ${salesCountText(pending)} تنتظر` : "غير متصل · البيع يعمل";
}

/** A change sent to the main till whose answer was lost, as the status strip words it. */
export interface OutcomeWords {
  text: string;
  /** The invoice whose receipt may be printed now (a table paid, an invoice amended). */
  receipt?: string;
  /** The main till has said: the cashier may put the line away. */
  settled: boolean;
  warn: boolean;
}

const WILL_SHOW = "تظهر النتيجة هنا حين يعود الاتصال";

const objectOf = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};

export function outcomeWords(
  awaited: AwaitedOutcome,
  money: (value: unknown) => string,
): OutcomeWords {
  const result = awaited.result;
  const data = objectOf(result?.data);
  const invoice = objectOf(data.invoice);
  const tableNo = awaited.table_no ?? invoice.table_no;
  const table = tableNo ? `طاولة ${tableNo}` : "";
  switch (awaited.action) {
    case "completeSaleFast": {
      const what = table || "الطاولة";
      if (!result)
        return { text: `${what}: لا نعرف بعد هل دُفعت. ${WILL_SHOW}`, settled: false, warn: true };
      if (!result.done) {
        return {
          text: `${what} لم تُدفع: لم يصل الدفع إلى الجهاز الرئيسي. ادفعها من جديد`,
          settled: true,
          warn: true,
        };
      }
      return {
        text: `${what} دُفعت على الجهاز الرئيسي: فاتورة ${invoice.number} · ${money(invoice.total)}`,
        receipt: String(invoice.id ?? ""),
        settled: true,
        warn: false,
      };
    }
    case "amendInvoice": {
      if (!result)
        return {
          text: `تعديل الفاتورة: لا نعرف بعد هل حُفظ. ${WILL_SHOW}`,
          settled: false,
          warn: true,
        };
      if (!result.done)
        return { text: "لم يُحفظ تعديل الفاتورة: عدّلها من جديد", settled: true, warn: true };
      const difference = Number(data.difference) || 0;
      const settleUp =
        difference < 0
          ? `يُردّ للزبون ${money(-difference)}`
          : difference > 0
            ? `يدفع الزبون ${money(difference)}`
            : "بلا فرق في المبلغ";
      return {
        text: `عُدّلت الفاتورة ${invoice.number} على الجهاز الرئيسي: ${settleUp}`,
        receipt: String(invoice.id ?? ""),
        settled: true,
        warn: difference !== 0,
      };
    }
    case "sendTableOrder": {
      const what = `طلب ${table || "الطاولة"}`;
      if (!result)
        return { text: `${what}: لا نعرف بعد هل وصل. ${WILL_SHOW}`, settled: false, warn: true };
      return result.done
        ? { text: `${what} وصل إلى الجهاز الرئيسي`, settled: true, warn: false }
        : { text: `${what} لم يصل: أرسله من جديد`, settled: true, warn: true };
    }
    default: {
      if (!result)
        return {
          text: `الزبون الجديد: لا نعرف بعد هل حُفظ. ${WILL_SHOW}`,
          settled: false,
          warn: true,
        };
      return result.done
        ? { text: "حُفظ الزبون الجديد على الجهاز الرئيسي", settled: true, warn: false }
        : { text: "لم يُحفظ الزبون الجديد: أضفه من جديد", settled: true, warn: true };
    }
  }
}
