import { ORDER_TYPES, type OrderType } from "../../domain/orderTypes";
import { ORDER_TYPE_KEY } from "./constants";

/** The order type this device used last; takeaway when none is stored or storage fails. */
export function loadOrderType(): OrderType {
  try {
    const stored = window.localStorage.getItem(ORDER_TYPE_KEY);
    return (ORDER_TYPES as readonly string[]).includes(stored ?? "")
      ? (stored as OrderType)
      : "takeaway";
  } catch {
    return "takeaway";
  }
}
