/**
 * Damaged goods leave stock against one supplier. A compensated record lowers what the shop owes
 * that supplier; otherwise it is the shop's own loss. Final, and voided at most once.
 */
import { DomainError } from "../../domain/errors";
import { fromMinor } from "../../domain/money";
import { isDamageReason } from "../../domain/purchasing/damageReasons";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { newPrefixedId } from "../conventions";
import { nextCounter } from "../counters/counterStore";
import { readLiveProduct } from "../products/productStore";
import { moveStock } from "../sales/stockMoves";
import {
  checkLineFigures,
  givenDocumentId,
  goodsTotalMinor,
  readGoodsLines,
  trimmedNote,
  voidReason,
  type Writer,
} from "./documentInput";
import { addSupplierTxn, requireSupplier } from "./supplierAccount";
import { voidSupplierDocument, type VoidableDocument, type VoidSteps } from "./voidDocument";

export interface DamageInput {
  id?: unknown;
  supplier_id?: unknown;
  lines?: unknown;
  reason?: unknown;
  compensated?: unknown;
  note?: unknown;
}

export async function recordDamage(
  db: DbHandle,
  input: DamageInput,
  writer: Writer,
): Promise<{ id: string; number: number; total: number; compensated: boolean }> {
  const lines = readGoodsLines(input.lines, false);
  const products = new Set<string>();
  for (const line of lines) {
    if (products.has(line.product_id)) {
      throw new DomainError("DUPLICATE_LINE", "الصنف مكرر: اجمع كميته في سطر واحد");
    }
    products.add(line.product_id);
  }
  checkLineFigures(lines);
  const reason = input.reason === undefined ? "damaged" : input.reason;
  if (!isDamageReason(reason)) throw new DomainError("INVALID", "سبب التالف غير معروف");
  const compensated = input.compensated !== false;
  const total = goodsTotalMinor(lines);

  return db.transaction(async () => {
    const supplier = await requireSupplier(db, input.supplier_id);
    const id = givenDocumentId(input.id) ?? newPrefixedId("DM");
    const number = await nextCounter(db, "damage");
    await db.run(
      `INSERT INTO damages (id, number, supplier_id, reason, compensated, total_minor, note, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [
        id,
        number,
        supplier.id,
        reason,
        compensated ? 1 : 0,
        total,
        trimmedNote(input.note),
        writer.user_id,
        writer.now,
      ],
    );
    for (const [index, line] of lines.entries()) {
      const product = await readLiveProduct(db, line.product_id);
      const lineId = `${id}-${index + 1}`;
      await db.run(
        `INSERT INTO damage_lines (id, damage_id, position, product_id, name, qty_milli, unit_cost_minor)
         VALUES (?, ?, ?, ?, ?, ?, ?)`,
        [lineId, id, index + 1, product.id, product.name, line.qty_milli, line.unit_cost_minor],
      );
      await moveStock(
        db,
        product.id,
        -line.qty_milli,
        "damage",
        id,
        lineId,
        writer.user_id,
        writer.now,
      );
    }
    if (compensated && total > 0) {
      await addSupplierTxn(db, {
        supplier_id: supplier.id,
        type: "damage",
        amount_minor: -total,
        damage_id: id,
        ...writer,
      });
    }
    await writeAudit(db, "damage", "damage", id, writer.user_id, writer.now, {
      number,
      supplier_id: supplier.id,
      total_minor: total,
      compensated,
      reason,
      lines: lines.length,
    });
    return { id, number, total: fromMinor(total), compensated };
  });
}

interface DamageRow extends VoidableDocument {
  compensated: number;
}

const DAMAGE_VOID: VoidSteps = {
  readSql:
    "SELECT id, number, supplier_id, status, compensated, total_minor FROM damages WHERE id = ?",
  linesSql:
    "SELECT id, product_id, qty_milli FROM damage_lines WHERE damage_id = ? ORDER BY position",
  markVoidSql:
    "UPDATE damages SET status = 'void', voided_at = ?, voided_by = ?, void_reason = ? WHERE id = ?",
  stockSign: 1,
  moveKind: "damage_void",
  notFound: "سجل التالف غير موجود",
  alreadyVoid: "سجل التالف ملغى من قبل",
};

export async function voidDamage(
  db: DbHandle,
  input: { id?: unknown; reason?: unknown },
  writer: Writer,
): Promise<{ id: string; number: number }> {
  const reason = voidReason(input.reason);
  return db.transaction(async () => {
    const damage = await voidSupplierDocument<DamageRow>(
      db,
      DAMAGE_VOID,
      input.id,
      reason,
      writer,
      async (found) => {
        if (!found.compensated || found.total_minor <= 0) return;
        await addSupplierTxn(db, {
          supplier_id: found.supplier_id,
          type: "reversal",
          amount_minor: found.total_minor,
          damage_id: found.id,
          note: `إلغاء التالف ${found.number}: ${reason}`,
          ...writer,
        });
      },
    );
    await writeAudit(db, "damage_void", "damage", damage.id, writer.user_id, writer.now, {
      number: damage.number,
      total_minor: damage.total_minor,
      compensated: Boolean(damage.compensated),
      reason,
    });
    return { id: damage.id, number: damage.number };
  });
}
