import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { defineActions } from "../actions/actionContext";
import { toMinor } from "../../domain/money";
import { newPrefixedId } from "../conventions";
import { clientForUi, type ClientRecord } from "./clientRecords";
import { listClients, listDebtTxns } from "./clientLists";
import { changeClient, ensureClient, readClient, type ClientInput } from "./clientStore";
import { clientStatement, clientStatementForUi } from "./clientStatement";
import type { DbHandle } from "../../storage/dbHandle.types";
import { plainObject } from "../../domain/json";

export async function clientRecord(db: DbHandle, id: string): Promise<ClientRecord[]> {
  const row = await readClient(db, id);
  if (!row) throw new DomainError("CLIENT_NOT_FOUND", "العميل غير موجود");
  return [clientForUi(row)];
}

const givenText = (value: unknown): string | null =>
  typeof value === "string" && value !== ""
    ? value
    : typeof value === "number"
      ? String(value)
      : null;

export interface DebtTxnInput {
  /** The page also sends its own id, the client's name and a time; the row takes them from here. */
  [sentKey: string]: unknown;
  client_id?: unknown;
  type?: unknown;
  amount?: unknown;
  note?: unknown;
  due_date?: unknown;
}

export const clientActions = defineActions({
  async getClients(_payload: Record<string, never>, { db }) {
    return listClients(db);
  },

  async insertClient(payload: ClientInput, { db, now }) {
    const name = typeof payload.name === "string" ? payload.name : "";
    if (!name.trim()) throw new DomainError("INVALID", "الاسم مطلوب");
    const id = givenText(payload.id) ?? newPrefixedId("CL");
    await ensureClient(db, { ...payload, id }, now);
    return clientRecord(db, id);
  },

  async updateClient(payload: { id?: unknown; upd?: unknown }, { db }) {
    const id = String(payload.id ?? "");
    const upd = plainObject<ClientInput>(payload.upd);
    await changeClient(db, id, upd);
    return clientRecord(db, id);
  },

  async deleteClient(payload: { id?: unknown }, { db }) {
    const id = String(payload.id ?? "");
    // An archived supplier's account can no longer be paid or read, so it must be settled first.
    const [{ txns, supplier_balance }] = await db.all<{ txns: number; supplier_balance: number }>(
      `SELECT (SELECT COUNT(*) FROM debt_txns WHERE client_id = ?1) AS txns,
         (SELECT COALESCE(SUM(amount_minor), 0) FROM supplier_txns WHERE supplier_id = ?1) AS supplier_balance`,
      [id],
    );
    if (txns > 0)
      throw new DomainError("CLIENT_HAS_HISTORY", "لا يمكن حذف عميل له ديون أو دفعات مسجّلة");
    if (supplier_balance !== 0)
      throw new DomainError("SUPPLIER_HAS_BALANCE", "لا يمكن حذف مورد رصيد حسابه غير صفر");
    await db.run("UPDATE clients SET archived = 1 WHERE id = ?", [id]);
    return null;
  },

  async getClientStatement(payload: { client_id?: unknown; from?: unknown; to?: unknown }, { db }) {
    return clientStatementForUi(await clientStatement(db, payload.client_id, payload));
  },

  async getDebtTxns(_payload: Record<string, never>, { db }) {
    return listDebtTxns(db);
  },

  async insertDebtTxn(payload: DebtTxnInput, { db, now, ctx }) {
    const type = payload.type === "payment" ? "payment" : "debt";
    const invalidAmount = () => new DomainError("INVALID_AMOUNT", "اكتب مبلغًا صحيحًا");
    const amountMinor = toMinor(payload.amount, invalidAmount);
    if (!(amountMinor > 0)) throw invalidAmount();
    const clientId = String(payload.client_id ?? "");
    if (!(await readClient(db, clientId)))
      throw new DomainError("CLIENT_NOT_FOUND", "العميل غير موجود");
    await db.transaction(async () => {
      await db.run(
        "INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at, due_date) VALUES (?, ?, ?, NULL, ?, ?, ?, ?)",
        [
          clientId,
          type,
          type === "payment" ? -amountMinor : amountMinor,
          givenText(payload.note),
          ctx.user_id,
          now,
          givenText(payload.due_date),
        ],
      );
      await writeAudit(db, type, "client", clientId, ctx.user_id, now, {
        amount_minor: amountMinor,
      });
    });
    return null;
  },

  async deleteClientTxns(_payload: unknown) {
    throw new DomainError(
      "APPEND_ONLY",
      "حركات الديون لا تُحذف. سجّل دفعة أو تصحيحًا بدلًا من ذلك.",
    );
  },
});
