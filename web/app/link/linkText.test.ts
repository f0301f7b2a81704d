import { describe, expect, it } from "vitest";
import { forgetLinkQuestion, linkChipText, salesCountText } from "./linkText";

describe("salesCountText", () => {
  it.each([
    [1, "بيعة واحدة"],
    [2, "بيعتان"],
    [3, "3 بيعات"],
    [10, "10 بيعات"],
    [11, "11 بيعة"],
    [250, "250 بيعة"],
  ])("%i → %s", (n, text) => {
    expect(salesCountText(n)).toBe(text);
  });
});

describe("linkChipText", () => {
  it.each([
    [true, 4, "متصل بالرئيسي"],
    [false, 0, "غير متصل · البيع يعمل"],
    [false, 2, "غير متصل · بيعتان تنتظر"],
  ])("online %s with %i pending → %s", (online, pending, text) => {
    expect(linkChipText(online, pending)).toBe(text);
  });
});

describe("forgetLinkQuestion", () => {
  it.each([
    [0, 0, "فك ربط هذا الجهاز؟ يعود كأنه جديد، وتبقى قاعدته في ملف جانبي."],
    [2, 0, "بقيت بيعتان لم تصل إلى الجهاز الرئيسي، وفك الربط يتركها في ملف جانبي لا يصل. متابعة؟"],
    [
      0,
      1,
      "في شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (عملية واحدة)، وفك الربط يمحوه فلا تعرف ما تمّ منه إلا من فواتير الجهاز الرئيسي وطاولاته. متابعة؟",
    ],
    [
      3,
      2,
      "بقيت 3 بيعات لم تصل إلى الجهاز الرئيسي، وفك الربط يتركها في ملف جانبي لا يصل. وفي شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (عمليتان)، وفك الربط يمحوه فلا تعرف ما تمّ منه إلا من فواتير الجهاز الرئيسي وطاولاته. متابعة؟",
    ],
  ])("%i pending and %i lost answers", (pending, waiting, text) => {
    expect(forgetLinkQuestion(pending, waiting)).toBe(text);
  });
});
