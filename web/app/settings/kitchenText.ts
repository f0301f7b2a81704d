import { readTypedNumber } from "../../domain/numbers";
// The kitchen and tables panels' words for the kitchen window's answer and the typed table count.

export const MAX_TABLES = 200;

const KITCHEN_OPENED: Record<string, string> = {
  second_screen: "فُتحت شاشة المطبخ على الشاشة الثانية",
  opened: "فُتحت شاشة المطبخ في نافذة: اسحبها إلى شاشة المطبخ ثم اضغط زر ملء الشاشة فيها",
};

export function kitchenOpenToast(answer: unknown): string {
  return (typeof answer === "string" && KITCHEN_OPENED[answer]) || "شاشة المطبخ مفتوحة";
}

/** The typed text as a whole number of tables within 0 and 200; 0 when it is not a number. */
export function tableCountValue(text: string): number {
  const value = readTypedNumber(text) ?? 0;
  return Math.min(MAX_TABLES, Math.max(0, Math.floor(value)));
}

export function tableCountToast(count: number): string {
  return count === 0 ? "لا طاولات" : `عدد الطاولات: ${count}`;
}
