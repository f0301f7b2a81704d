import { DomainError } from "./errors";

export const ORDER_TYPES = ["dine_in", "takeaway", "delivery"] as const;
export type OrderType = (typeof ORDER_TYPES)[number];

export const ORDER_TYPE_LABELS: Readonly<Record<OrderType, string>> = {
  dine_in: "صالة",
  takeaway: "سفري",
  delivery: "توصيل",
};

function isOrderType(value: unknown): value is OrderType {
  return (ORDER_TYPES as readonly unknown[]).includes(value);
}

/** null when no order type is given, the type when known, else `INVALID`. */
export function checkOrderType(value: unknown): OrderType | null {
  if (value === undefined || value === null || value === "") return null;
  if (isOrderType(value)) return value;
  throw new DomainError("INVALID", "نوع الطلب غير معروف");
}
