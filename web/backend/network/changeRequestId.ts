// The id a change a linked till asks of the main till carries, by which both sides find it again
// when its answer is lost: a sale's invoice id, an amendment's or a round's request id, a new
// client's id. Other actions carry none.
import { plainObject } from "../../domain/json";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** Empty for an action that is not followed, or a change that carries no id. */
export function changeRequestId(action: string, payload: unknown): string {
  const given = plainObject<Record<string, unknown>>(payload);
  switch (action) {
    case "completeSaleFast":
      return text(plainObject<Record<string, unknown>>(given.invoice).id);
    case "amendInvoice":
      return text(given.request_id);
    case "sendTableOrder":
      return text(given.request_id).trim();
    case "insertClient":
      return text(given.id);
    default:
      return "";
  }
}
