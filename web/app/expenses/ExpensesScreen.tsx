import { useState } from "react";
import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import { monthlyEstimate } from "../../domain/expenses";
import { formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { PageHead } from "../ui/PageHead";
import { ExpenseForm } from "./ExpenseForm";
import { ExpenseTable } from "./ExpenseTable";

export interface ExpensesScreenProps {
  expenses: ExpenseRecord[];
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
  dbCall: DbCall;
}

/** A void is final and reaches back: the question says so before it is asked for. */
function deleteQuestion(expense: ExpenseRecord): string {
  return `حذف المصروف «${expense.title}»؟\nيخرج من كل التقارير ومن الحسابات، للأيام السابقة أيضًا، ولا يمكن إرجاعه.`;
}

/** What the shop spends: the list, a form to add or edit, and the monthly estimate. */
export function ExpensesScreen({ expenses, notify, refreshAll, dbCall }: ExpensesScreenProps) {
  const [editing, setEditing] = useState<ExpenseRecord | null>(null);
  // A new form after each save, so it starts empty.
  const [formSerial, setFormSerial] = useState(0);

  const closeForm = () => {
    setEditing(null);
    setFormSerial((serial) => serial + 1);
  };

  const saved = async () => {
    closeForm();
    await refreshAll();
  };

  const remove = async (expense: ExpenseRecord) => {
    if (!(await confirmAction(deleteQuestion(expense), { confirm: "حذف المصروف", danger: true })))
      return;
    try {
      await dbCall("deleteExpense", { id: expense.id });
    } catch (error) {
      notify(failureText(error, "تعذّر حذف المصروف"), "err");
      return;
    }
    notify("تم حذف المصروف");
    if (editing?.id === expense.id) closeForm();
    await refreshAll();
  };

  return (
    <div className="expenses-page">
      <PageHead
        eyebrow="Expenses"
        title="المصاريف"
        description={`إجمالي شهري تقديري: ${formatMoney(monthlyEstimate(expenses))}`}
      />
      <ExpenseForm
        key={editing ? `edit-${editing.id}-${formSerial}` : `new-${formSerial}`}
        editing={editing}
        dbCall={dbCall}
        notify={notify}
        onSaved={saved}
        onCancel={closeForm}
      />
      <ExpenseTable expenses={expenses} onEdit={setEditing} onDelete={remove} />
    </div>
  );
}
