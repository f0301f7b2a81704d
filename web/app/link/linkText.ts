// Words the link's screens share.
import type { AwaitedOutcome } from "../../backend/link/linkStatus";
import { countedText, OPERATIONS, SALES } from "../../domain/countedNoun";

export const salesCountText = (n: number): string => countedText(n, SALES);

/** The question before forgetting the link: what stays behind, and what is lost with it. */
export function forgetLinkQuestion(pending: number, waiting: number): string {
  if (pending === 0 && waiting === 0) {
    return "فك ربط هذا الجهاز؟ يعود كأنه جديد، وتبقى قاعدته في ملف جانبي.";
  }
  const sales =
    pending > 0
      ? `بقيت ${salesCountText(pending)} لم تصل إلى الجهاز الرئيسي، وفك الربط يتركها في ملف جانبي لا يصل. `
      : "";
  const outcomes =
    waiting > 0
      ? `${pending > 0 ? "و" : ""}في شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (${countedText(waiting, OPERATIONS)})، وفك الربط يمحوه فلا تعرف ما تمّ منه إلا من فواتير الجهاز الرئيسي وطاولاته. `
      : "";
  return `${sales}${outcomes}متابعة؟`;
}

/** Acknowledged sales the main till no longer held, which this till sent again. */
export function sentAgainText(count: number, when: string): string {
  return (
    `لم يجد الجهاز الرئيسي ${salesCountText(count)} كان قد استلمها (رجع إلى نسخة احتياطية أقدم)، ` +
    `فأرسلها هذا الجهاز من جديد، كل واحدة مرة · ${when}`
  );
}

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

/** The line of a change the main till cannot tell about: the cashier looks there. */
function cannotTell(text: string): OutcomeWords {
  return { text, settled: true, warn: true };
}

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
      if (result.cannot_tell)
        return cannotTell(
          `${what}: الجهاز الرئيسي لا يجيب هل دُفعت. انظر الطاولة وفواتيره عليه قبل أن تدفعها من جديد`,
        );
      if (!result.done) {
        const held = result.held?.table;
        if (held?.status === "paid" && held.invoice) {
          return {
            text: `${what} دُفعت بفاتورة أخرى: فاتورة ${held.invoice.number} · ${money(held.invoice.total)}. دفعك هذا لم يصل، فلا تدفعها من جديد`,
            settled: true,
            warn: true,
          };
        }
        if (held?.status === "cancelled") {
          return {
            text: `${what} لم تُدفع: أُلغي طلبها على الجهاز الرئيسي، ودفعك لم يصل`,
            settled: true,
            warn: true,
          };
        }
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
      if (result.cannot_tell)
        return cannotTell(
          "تعديل الفاتورة: الجهاز الرئيسي لا يجيب هل حُفظ. انظر الفاتورة في فواتيره قبل أن تعدّلها من جديد",
        );
      if (!result.done) {
        const held = result.held?.invoice;
        return held?.status === "void"
          ? {
              text: `لم يُحفظ تعديلك: الفاتورة ${held.number} عُدّلت أو أُلغيت من قبل على الجهاز الرئيسي. انظرها هناك`,
              settled: true,
              warn: true,
            }
          : { text: "لم يُحفظ تعديل الفاتورة: عدّلها من جديد", settled: true, warn: true };
      }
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
      if (result.cannot_tell)
        return cannotTell(
          `${what}: الجهاز الرئيسي لا يجيب هل وصل. انظر الطاولة عليه قبل أن ترسله من جديد`,
        );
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
      if (result.cannot_tell)
        return cannotTell(
          "الزبون الجديد: الجهاز الرئيسي لا يجيب هل حُفظ. ابحث عنه في زبائنه قبل أن تضيفه من جديد",
        );
      return result.done
        ? { text: "حُفظ الزبون الجديد على الجهاز الرئيسي", settled: true, warn: false }
        : { text: "لم يُحفظ الزبون الجديد: أضفه من جديد", settled: true, warn: true };
    }
  }
}
