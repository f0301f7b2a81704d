import { type FormEvent, useState } from "react";
import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import { EXPENSE_CATEGORIES, EXPENSE_RECURRENCES } from "../../domain/expenses";
import { type DbCall, failureText } from "../products/productsPageProps";
import { makeId } from "../shared/makeId";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS } from "../ui/typedNumber";
import {
  draftOf,
  draftProblem,
  EMPTY_EXPENSE_DRAFT,
  type ExpenseDraft,
  expenseFields,
} from "./expenseDraft";

interface ExpenseFormProps {
  /** The expense being edited; null adds a new one. */
  editing: ExpenseRecord | null;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onSaved: () => Promise<void>;
  onCancel: () => void;
}

/** Adds or edits one expense; a failed save keeps what was typed. */
export function ExpenseForm({ editing, dbCall, notify, onSaved, onCancel }: ExpenseFormProps) {
  const [draft, setDraft] = useState<ExpenseDraft>(() =>
    editing ? draftOf(editing) : EMPTY_EXPENSE_DRAFT,
  );
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof ExpenseDraft>(key: K, value: ExpenseDraft[K]) =>
    setDraft((current) => ({ ...current, [key]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const problem = draftProblem(draft);
    if (problem) {
      notify(problem, "err");
      return;
    }
    setSaving(true);
    try {
      if (editing) {
        await dbCall("updateExpense", { id: editing.id, upd: expenseFields(draft) });
        notify("تم تعديل المصروف");
      } else {
        await dbCall("insertExpense", {
          id: makeId("EX"),
          ...expenseFields(draft),
          created_at: new Date().toISOString(),
        });
        notify("تم إضافة المصروف");
      }
    } catch (error) {
      notify(failureText(error, "تعذّر حفظ المصروف"), "err");
      setSaving(false);
      return;
    }
    setSaving(false);
    await onSaved();
  };

  return (
    <form className="panel form-grid expense-form" onSubmit={submit} noValidate>
      <div className="g2">
        <label>
          العنوان
          <input value={draft.title} onChange={(event) => set("title", event.target.value)} />
        </label>
        <label>
          المبلغ
          <NumberInput
            value={draft.amount}
            {...AMOUNT_BOUNDS}
            onValue={(value) => set("amount", value)}
          />
        </label>
      </div>
      <div className="g2">
        <label>
          التصنيف
          <select value={draft.category} onChange={(event) => set("category", event.target.value)}>
            {[...new Set([...EXPENSE_CATEGORIES, draft.category])].map((category) => (
              <option key={category} value={category}>
                {category}
              </option>
            ))}
          </select>
        </label>
        <label>
          التكرار
          <select
            value={draft.recurrence}
            onChange={(event) => set("recurrence", event.target.value)}
          >
            {EXPENSE_RECURRENCES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <label>
        ملاحظة
        <input value={draft.note} onChange={(event) => set("note", event.target.value)} />
      </label>
      <div className="form-actions">
        <button type="submit" className="primary-button" disabled={saving}>
          {editing ? "حفظ التعديل" : "إضافة"}
        </button>
        {editing && (
          <button type="button" className="secondary-button" onClick={onCancel}>
            إلغاء
          </button>
        )}
      </div>
    </form>
  );
}
