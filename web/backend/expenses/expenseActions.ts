import { plainObject } from "../../domain/json";
import { defineActions } from "../actions/actionContext";
import { expenseForUi, type ExpenseRecord } from "./expenseRecords";
import {
  addExpense,
  changeExpense,
  listExpenses,
  voidExpense,
  type ExpenseInput,
} from "./expenseStore";

const idOf = (value: unknown): string =>
  value === undefined || value === null ? "" : String(value);

export const expenseActions = defineActions({
  async getExpenses(_payload: Record<string, never>, { db }): Promise<ExpenseRecord[]> {
    return (await listExpenses(db)).map(expenseForUi);
  },

  async insertExpense(payload: ExpenseInput, { db, now, ctx }) {
    const id = await addExpense(db, payload, { user_id: ctx.user_id, now });
    return [{ ...payload, id }];
  },

  async updateExpense(payload: { id?: unknown; upd?: unknown }, { db, now, ctx }) {
    await changeExpense(db, idOf(payload.id), plainObject(payload.upd), {
      user_id: ctx.user_id,
      now,
    });
    return null;
  },

  async deleteExpense(payload: { id?: unknown }, { db, now, ctx }) {
    await voidExpense(db, idOf(payload.id), { user_id: ctx.user_id, now });
    return null;
  },
});
