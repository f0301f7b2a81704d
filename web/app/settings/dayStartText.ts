import { dayStartMinute } from "../../domain/dates";

const two = (value: number) => String(value).padStart(2, "0");

/** When the program's business day starts for this shop record, and why, as one sentence. */
export function dayStartText(shop: Record<string, unknown>): string {
  const minute = dayStartMinute(shop);
  const time = `${two(Math.floor(minute / 60))}:${two(minute % 60)}`;
  const hoursSet = Boolean(shop.working_hours_start) && Boolean(shop.working_hours_end);
  const reason = hoursSet ? "في منتصف ساعات الإغلاق" : "لأن أوقات العمل غير مكتوبة";
  const consequence =
    shop.business_type === "restaurant"
      ? "منها يبدأ رقم الطلب من 1، وتقارير اليوم، والصندوق قبل أول عدّ"
      : "منها تبدأ تقارير اليوم، والصندوق قبل أول عدّ";
  return `يبدأ «اليوم» في البرنامج الساعة ${time}، ${reason}: ${consequence}.`;
}
