import { describe, expect, it } from "vitest";
import { leftToRight } from "./isolates";
import { failureWords } from "./systemWords";

describe("failureWords", () => {
  it.each([
    {
      case: "the host's Arabic with the system's code after it",
      message: "تعذّر الاتصال بالطابعة: انتهت مهلة الاتصال (os error 110)",
      words: `لم تُطبع فاتورة 1017: تعذّر الاتصال بالطابعة: انتهت مهلة الاتصال ${leftToRight("(os error 110)")}`,
    },
    {
      case: "the spooler's English after our words",
      message: "تعذّر فتح الطابعة: The printer or class does not exist.",
      words: `لم تُطبع فاتورة 1017: تعذّر فتح الطابعة: ${leftToRight("The printer or class does not exist.")}`,
    },
    {
      case: "Arabic alone",
      message: "اختر الطابعة من الإعدادات",
      words: "لم تُطبع فاتورة 1017: اختر الطابعة من الإعدادات",
    },
    {
      case: "the system's words alone",
      message: "no canvas ",
      words: `لم تُطبع فاتورة 1017. رسالة النظام: ${leftToRight("no canvas")}`,
    },
    { case: "nothing said", message: "  ", words: "لم تُطبع فاتورة 1017" },
  ])("$case", ({ message, words }) => {
    expect(failureWords("لم تُطبع فاتورة 1017", message)).toBe(words);
  });
});
