// What the sales screen says while its cart waits for an answer.
import type { CartWork } from "./cartMemory";

/** Why a change the cashier asked for does not happen now. */
export const WORK_WAIT: Record<CartWork, string> = {
  sale: "انتظر حتى يُحفظ البيع الجاري",
  unsure: "لا يُعرف بعد إن كان البيع قد حُفظ. اضغط «أعد إرسال البيع» أولًا",
  park: "انتظر حتى يُحفظ الطلب بالانتظار",
  unsurePark: "لم يصل جواب حفظ الطلب بالانتظار بعد. اضغط «أعد الإرسال» أولًا",
  resume: "انتظر حتى يعود الطلب المعلّق",
  unsureResume: "لم يصل جواب استئناف الطلب بعد. اضغط «أعد الإرسال» أولًا",
  send: "انتظر حتى يصل طلب الطاولة",
};

/** The line over the cart while it waits. */
export const WORK_NOTE: Record<CartWork, string> = {
  sale: "جارٍ حفظ البيع. ما تضيفه الآن يبقى للطلب التالي",
  // Said after a lost answer and after a disk that failed the sale's write alike.
  unsure: "لا يُعرف إن كان البيع قد حُفظ. أعد إرساله: لن يُحسب مرتين",
  park: "جارٍ حفظ الطلب بالانتظار. ما تضيفه الآن يبقى للطلب التالي",
  unsurePark:
    "لم يصل جواب حفظ الطلب بالانتظار، وقد يكون حُفظ. أعد إرساله: لن يُحفظ مرتين، ولا تبعه قبل ذلك",
  resume: "جارٍ استئناف الطلب. ما تضيفه الآن يُضاف إليه",
  unsureResume:
    "لم يصل جواب استئناف الطلب، وقد يكون أُخذ من الانتظار. أعد الإرسال: يعود الطلب نفسه مرة واحدة",
  send: "جارٍ إرسال طلب الطاولة. ما تضيفه الآن يبقى للجولة التالية",
};

/** The works whose answer was lost and that go again from the line over the cart. */
export const SEND_AGAIN: ReadonlySet<CartWork | null> = new Set(["unsurePark", "unsureResume"]);

/** The cash button's words while a sale is out. */
export const PAY_BUSY: Partial<Record<CartWork, string>> = {
  sale: "جارٍ حفظ البيع…",
  unsure: "أعد إرسال البيع",
};
