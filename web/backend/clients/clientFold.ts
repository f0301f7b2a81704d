/**
 * One customer kept under two accounts folded into one: the account that stays takes the other's
 * invoices and balance, and the other is archived. Debt rows are append-only, so the balance
 * moves as a pair of rows rather than by renaming the old ones.
 */
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { readClient } from "./clientStore";

export const FOLDED_OUT_NOTE = "نُقل الرصيد إلى حساب الزبون نفسه على الجهاز الرئيسي";
export const FOLDED_IN_NOTE = "رصيد حساب الزبون نفسه أُنشئ على هذا الجهاز";
const FOLDED_BY = "link";

export async function foldClientInto(
  db: DbHandle,
  fromId: string,
  intoId: string,
  now: string,
): Promise<void> {
  if (fromId === intoId) return;
  const from = await readClient(db, fromId);
  if (!from) return;
  await db.transaction(async () => {
    // Not in this till's copy yet: the next pull brings its stored name and phone.
    await db.run(
      `INSERT INTO clients (id, name, phone, created_at, extra_json) VALUES (?, ?, ?, ?, ?)
       ON CONFLICT(id) DO NOTHING`,
      [intoId, from.name, from.phone, from.created_at, from.extra_json],
    );
    // A void invoice is final and keeps the account it had.
    await db.run("UPDATE invoices SET client_id = ? WHERE client_id = ? AND status <> 'void'", [
      intoId,
      fromId,
    ]);
    const owed = await firstRow<{ balance: number }>(
      db,
      "SELECT COALESCE(SUM(amount_minor), 0) AS balance FROM debt_txns WHERE client_id = ?",
      [fromId],
    );
    const balance = Number(owed?.balance ?? 0);
    if (balance !== 0) {
      const move = `INSERT INTO debt_txns (client_id, type, amount_minor, note, created_by, created_at)
                    VALUES (?, ?, ?, ?, ?, ?)`;
      await db.run(move, [fromId, "reversal", -balance, FOLDED_OUT_NOTE, FOLDED_BY, now]);
      await db.run(move, [
        intoId,
        balance > 0 ? "debt" : "reversal",
        balance,
        FOLDED_IN_NOTE,
        FOLDED_BY,
        now,
      ]);
    }
    await db.run("UPDATE clients SET archived = 1 WHERE id = ?", [fromId]);
  });
}
