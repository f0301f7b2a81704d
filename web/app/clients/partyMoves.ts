// Money moves asked through the program's own dialogs: a customer's debt or payment, a payment to
// a supplier or its opening balance. A move that did not save says so and never looks saved.
import { parseDay } from "../../domain/dates";
import { supplierBalanceText } from "../../domain/documents/statementText";
import { MAX_AMOUNT } from "../../domain/numberBounds";
import { utcDayAfter, type ListedParty } from "../../domain/clients/partyList";
import { failureText, type DbCall } from "../products/productsPageProps";
import { makeId } from "../shared/makeId";
import { promptText } from "../ui/dialogs/dialogQueue";
import { checkTypedNumber, type TypedCheck } from "../ui/typedNumber";

export interface MoveTools {
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
}

/** A typed amount within what one amount may be; otherwise why it is refused. */
function typedAmount(text: string): TypedCheck {
  if (text.trim() === "") return { value: Number.NaN };
  const checked = checkTypedNumber(text, { min: -MAX_AMOUNT, max: MAX_AMOUNT });
  return "refusal" in checked ? { refusal: `المبلغ: ${checked.refusal}` } : checked;
}

/** Asks a customer's debt (with its due date) or payment and records it; true when saved. */
export async function recordCustomerMove(
  party: ListedParty,
  type: "debt" | "payment",
  { dbCall, notify }: MoveTools,
): Promise<boolean> {
  const typed = await promptText(type === "debt" ? "قيمة الدين" : "قيمة الدفعة", "0", "decimal");
  if (typed === null) return false;
  const checked = typedAmount(typed);
  if ("refusal" in checked) {
    notify(checked.refusal, "err");
    return false;
  }
  const amount = checked.value;
  if (!(amount > 0)) {
    notify("أدخل مبلغ صحيح", "err");
    return false;
  }
  let dueDate: string | null = null;
  if (type === "debt") {
    const due = await promptText("تاريخ استحقاق الدين (اختياري)", utcDayAfter(new Date(), 30));
    if (due === null) return false;
    if (due.trim() !== "" && parseDay(due) === null) {
      notify("اكتب تاريخ الاستحقاق بالشكل YYYY-MM-DD", "err");
      return false;
    }
    dueDate = due.trim() || null;
  }
  try {
    await dbCall("insertDebtTxn", {
      id: makeId("DT"),
      client_id: party.id,
      client_name: party.name,
      type,
      amount,
      due_date: dueDate,
      created_at: new Date().toISOString(),
    });
  } catch (error) {
    notify(failureText(error, "تعذّر تسجيل الحركة"), "err");
    return false;
  }
  notify("تم تسجيل الحركة");
  return true;
}

/** Asks a payment to the supplier, or what it was owed before the program; true when saved. */
export async function recordSupplierMove(
  party: ListedParty,
  type: "payment" | "opening",
  { dbCall, notify }: MoveTools,
): Promise<boolean> {
  const payment = type === "payment";
  const typed = await promptText(
    payment
      ? `دفعة لـ${party.name}`
      : "ما له علينا من قبل البرنامج (اكتبه بالسالب إن كان لنا عليه)",
    "",
    "decimal",
  );
  if (typed === null) return false;
  const checked = typedAmount(typed);
  if ("refusal" in checked) {
    notify(checked.refusal, "err");
    return false;
  }
  const amount = checked.value;
  if (!(payment ? amount > 0 : Number.isFinite(amount) && amount !== 0)) {
    notify("اكتب مبلغًا صحيحًا", "err");
    return false;
  }
  const note = await promptText("ملاحظة (اختياري)", payment ? "نقدًا" : "من الدفتر");
  if (note === null) return false;
  try {
    const { balance } = await dbCall("insertSupplierTxn", {
      supplier_id: party.id,
      type,
      amount,
      note,
    });
    notify((payment ? "سُجّلت الدفعة: " : "سُجّلت الحركة: ") + supplierBalanceText(balance));
  } catch (error) {
    notify(failureText(error, "تعذّر التسجيل"), "err");
    return false;
  }
  return true;
}
