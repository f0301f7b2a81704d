// What the sales screen says while its cart waits for an answer.
import type { CartWork } from "./cartMemory";

/** Why a change the cashier asked for does not happen now. */
export const WORK_WAIT: Record<CartWork, string> = {
  sale: "انتظر حتى يُحفظ البيع الجاري",
  unsure: "لم يصل جواب البيع بعد. اضغط «أعد إرسال البيع» أولًا",
  park: "انتظر حتى يُحفظ الطلب بالانتظار",
  resume: "انتظر حتى يعود الطلب المعلّق",
  send: "انتظر حتى يصل طلب الطاولة",
};

/** The line over the cart while it waits. */
export const WORK_NOTE: Record<CartWork, string> = {
  sale: "جارٍ حفظ البيع. ما تضيفه الآن يبقى للطلب التالي",
  unsure: "لم يصل جواب البيع، وقد يكون حُفظ. أعد إرساله: لن يُحسب مرتين",
  park: "جارٍ حفظ الطلب بالانتظار. ما تضيفه الآن يبقى للطلب التالي",
  resume: "جارٍ استئناف الطلب. ما تضيفه الآن يُضاف إليه",
  send: "جارٍ إرسال طلب الطاولة. ما تضيفه الآن يبقى للجولة التالية",
};

/** The cash button's words while a sale is out. */
export const PAY_BUSY: Partial<Record<CartWork, string>> = {
  sale: "جارٍ حفظ البيع…",
  unsure: "أعد إرسال البيع",
};
