import { describe, expect, it } from "vitest";
import { dayStartText } from "./dayStartText";

const MIDDLE = "في منتصف ساعات الإغلاق";
const UNWRITTEN = "لأن أوقات العمل غير مكتوبة";
const SHOP_TAIL = "منها تبدأ تقارير اليوم، والصندوق قبل أول عدّ.";

describe("dayStartText", () => {
  it.each([
    ["09:00", "23:00", "04:00", MIDDLE],
    ["10:00", "02:00", "06:00", MIDDLE],
    ["08:00", "08:00", "08:00", MIDDLE],
    ["09:00", "", "04:00", UNWRITTEN],
    ["", "23:00", "04:00", UNWRITTEN],
  ])("%j to %j starts the day at %s", (start, end, time, reason) => {
    expect(dayStartText({ working_hours_start: start, working_hours_end: end })).toBe(
      `يبدأ «اليوم» في البرنامج الساعة ${time}، ${reason}: ${SHOP_TAIL}`,
    );
  });

  it("tells a restaurant that the order number starts from 1 then", () => {
    expect(dayStartText({ business_type: "restaurant" })).toBe(
      `يبدأ «اليوم» في البرنامج الساعة 04:00، ${UNWRITTEN}: منها يبدأ رقم الطلب من 1، وتقارير اليوم، والصندوق قبل أول عدّ.`,
    );
  });
});
