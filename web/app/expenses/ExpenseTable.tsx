import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import { recurrenceLabel } from "../../domain/expenses";
import { formatMoney } from "../format/format";

interface ExpenseTableProps {
  expenses: ExpenseRecord[];
  onEdit: (expense: ExpenseRecord) => void;
  onDelete: (expense: ExpenseRecord) => void;
}

export function ExpenseTable({ expenses, onEdit, onDelete }: ExpenseTableProps) {
  if (expenses.length === 0) return <div className="empty-state">لا مصاريف مسجّلة.</div>;
  return (
    <div className="table-wrap expense-table">
      <table>
        <thead>
          <tr>
            <th>المصروف</th>
            <th>المبلغ</th>
            <th>التكرار</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {expenses.map((expense) => (
            <tr key={expense.id} data-expense={expense.id}>
              <td>
                {expense.title}
                {expense.category && (
                  <>
                    <br />
                    <small>{expense.category}</small>
                  </>
                )}
              </td>
              <td>{formatMoney(expense.amount)}</td>
              <td>{recurrenceLabel(expense.recurrence)}</td>
              <td className="row-actions">
                <button type="button" className="row-action" onClick={() => onEdit(expense)}>
                  تعديل
                </button>
                <button
                  type="button"
                  className="row-action danger"
                  onClick={() => onDelete(expense)}
                >
                  حذف
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
