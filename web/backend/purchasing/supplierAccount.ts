/**
 * The suppliers' accounts: what the shop owes a supplier is the sum of its append-only rows.
 * Purchases add to it; payments, compensated damages and voids take from it.
 */
import { DomainError } from "../../domain/errors";
import { fromMinor, minorOrNaN } from "../../domain/money";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { writeAudit } from "../audit/auditLog";
import { trimmedNote } from "./documentInput";

export interface Supplier {
  id: string;
  name: string;
  phone: string | null;
}

/** SQL condition on `clients` for the clients that are suppliers. */
export const IS_SUPPLIER = "json_extract(extra_json, '$.type') = 'supplier'";

export async function requireSupplier(db: DbHandle, id: unknown): Promise<Supplier> {
  const row =
    typeof id === "string"
      ? await firstRow<Supplier & { [column: string]: unknown }>(
          db,
          `SELECT id, name, phone FROM clients WHERE id = ? AND archived = 0 AND ${IS_SUPPLIER}`,
          [id],
        )
      : null;
  if (!row) throw new DomainError("SUPPLIER_NOT_FOUND", "المورد غير موجود");
  return { id: row.id, name: row.name, phone: row.phone };
}

export async function supplierBalanceMinor(db: DbHandle, supplierId: string): Promise<number> {
  const row = await firstRow<{ balance: number }>(
    db,
    "SELECT COALESCE(SUM(amount_minor), 0) AS balance FROM supplier_txns WHERE supplier_id = ?",
    [supplierId],
  );
  return row?.balance ?? 0;
}

export type SupplierTxnType = "purchase" | "payment" | "reversal" | "opening" | "damage";

export interface SupplierTxn {
  supplier_id: string;
  type: SupplierTxnType;
  amount_minor: number;
  purchase_id?: string | null;
  damage_id?: string | null;
  note?: string | null;
  user_id: string;
  now: string;
}

export async function addSupplierTxn(db: DbHandle, txn: SupplierTxn): Promise<void> {
  await db.run(
    `INSERT INTO supplier_txns (supplier_id, type, amount_minor, purchase_id, damage_id, note, created_by, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
    [
      txn.supplier_id,
      txn.type,
      txn.amount_minor,
      txn.purchase_id ?? null,
      txn.damage_id ?? null,
      txn.note ?? null,
      txn.user_id,
      txn.now,
    ],
  );
}

export interface SupplierTxnInput {
  supplier_id?: unknown;
  type?: unknown;
  amount?: unknown;
  note?: unknown;
}

/** A payment (what the shop paid) or an opening balance; answers what the shop now owes. */
export async function recordSupplierTxn(
  db: DbHandle,
  input: SupplierTxnInput,
  writer: { user_id: string; now: string },
): Promise<number> {
  const opening = input.type === "opening";
  const amount = minorOrNaN(input.amount);
  const valid = Number.isFinite(amount) && (opening ? amount !== 0 : amount > 0);
  if (!valid) {
    throw new DomainError("INVALID_AMOUNT", "اكتب مبلغًا صحيحًا");
  }
  return db.transaction(async () => {
    const supplier = await requireSupplier(db, input.supplier_id);
    await addSupplierTxn(db, {
      supplier_id: supplier.id,
      type: opening ? "opening" : "payment",
      amount_minor: opening ? amount : -amount,
      note: trimmedNote(input.note),
      ...writer,
    });
    await writeAudit(
      db,
      opening ? "supplier_opening" : "supplier_payment",
      "supplier",
      supplier.id,
      writer.user_id,
      writer.now,
      { amount_minor: amount },
    );
    return fromMinor(await supplierBalanceMinor(db, supplier.id));
  });
}
