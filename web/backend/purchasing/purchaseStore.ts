/**
 * Purchases: goods in from one supplier raise stock, may set the product's cost and expiry, and add
 * to what the shop owes. A purchase is final; a void takes the goods out and reverses the amount
 * owed, but not what was paid with it.
 */
import { earlierDay } from "../../domain/dates";
import { DomainError } from "../../domain/errors";
import { parseJsonObject } from "../../domain/json";
import { fromMinor, minorOrNaN } from "../../domain/money";
import { isBlank, readNumber } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { newPrefixedId } from "../conventions";
import { nextCounter } from "../counters/counterStore";
import { readLiveProduct } from "../products/productStore";
import type { ProductRow } from "../products/productRecords";
import { auditCostChanges, recomputeRecipeCosts } from "../recipes/recipeGraphStore";
import { moveStock } from "../sales/stockMoves";
import {
  checkLineFigures,
  givenDocumentId,
  goodsTotalMinor,
  readGoodsLines,
  trimmedNote,
  voidReason,
  type GoodsLine,
  type Writer,
} from "./documentInput";
import { addSupplierTxn, requireSupplier } from "./supplierAccount";
import { voidSupplierDocument, type VoidSteps } from "./voidDocument";

export interface PurchaseInput {
  id?: unknown;
  supplier_id?: unknown;
  lines?: unknown;
  paid?: unknown;
  note?: unknown;
}

function paidMinor(value: unknown): number {
  const paid = isBlank(value) ? 0 : minorOrNaN(value);
  if (!(paid >= 0)) throw new DomainError("INVALID_AMOUNT", "المبلغ المدفوع غير صحيح");
  return paid;
}

/** The product's expiry after a delivery: old stock expires first, so the earlier day wins. */
function expiryAfterDelivery(product: ProductRow, lineExpiry: string): string {
  const stored = parseJsonObject(product.extra_json).expiry_date;
  const hasStored = typeof stored === "string" && stored !== "";
  return product.qty_milli > 0 && hasStored
    ? (earlierDay(stored, lineExpiry) ?? lineExpiry)
    : lineExpiry;
}

/** A cost set by hand follows deliveries; recipe and dollar costs have their own source. */
function takesDeliveryCost(product: ProductRow, unitCostMinor: number): boolean {
  const dollarCost = readNumber(parseJsonObject(product.extra_json).dollar_buy);
  return (
    !product.has_recipe &&
    !(dollarCost > 0) &&
    unitCostMinor > 0 &&
    unitCostMinor !== product.cost_minor
  );
}

async function receiveLine(
  db: DbHandle,
  purchaseId: string,
  position: number,
  line: GoodsLine,
  writer: Writer,
): Promise<boolean> {
  const product = await readLiveProduct(db, line.product_id);
  const lineId = `${purchaseId}-${position}`;
  await db.run(
    `INSERT INTO purchase_lines (id, purchase_id, position, product_id, name, qty_milli, unit_cost_minor, expiry_date)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
    [
      lineId,
      purchaseId,
      position,
      product.id,
      product.name,
      line.qty_milli,
      line.unit_cost_minor,
      line.expiry_date,
    ],
  );
  if (line.expiry_date !== null) {
    const expiry = expiryAfterDelivery(product, line.expiry_date);
    if (expiry !== parseJsonObject(product.extra_json).expiry_date) {
      await db.run(
        "UPDATE products SET extra_json = json_set(extra_json, '$.expiry_date', ?) WHERE id = ?",
        [expiry, product.id],
      );
    }
  }
  await moveStock(
    db,
    product.id,
    line.qty_milli,
    "purchase",
    purchaseId,
    lineId,
    writer.user_id,
    writer.now,
  );
  if (!takesDeliveryCost(product, line.unit_cost_minor)) return false;
  await db.run("UPDATE products SET cost_minor = ? WHERE id = ?", [
    line.unit_cost_minor,
    product.id,
  ]);
  return true;
}

export async function recordPurchase(
  db: DbHandle,
  input: PurchaseInput,
  writer: Writer,
): Promise<{ id: string; number: number; total: number; paid: number }> {
  const lines = readGoodsLines(input.lines, true);
  checkLineFigures(lines);
  const paid = paidMinor(input.paid);
  const total = goodsTotalMinor(lines);
  if (paid > total) throw new DomainError("OVERPAID", "المدفوع أكثر من قيمة التوريد");

  return db.transaction(async () => {
    const supplier = await requireSupplier(db, input.supplier_id);
    const id = givenDocumentId(input.id) ?? newPrefixedId("PU");
    const number = await nextCounter(db, "purchase");
    await db.run(
      `INSERT INTO purchases (id, number, supplier_id, total_minor, paid_minor, note, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      [id, number, supplier.id, total, paid, trimmedNote(input.note), writer.user_id, writer.now],
    );
    let costMoved = false;
    for (const [index, line] of lines.entries()) {
      if (await receiveLine(db, id, index + 1, line, writer)) costMoved = true;
    }
    const txn = { supplier_id: supplier.id, purchase_id: id, ...writer };
    await addSupplierTxn(db, { ...txn, type: "purchase", amount_minor: total });
    if (paid > 0) {
      await addSupplierTxn(db, {
        ...txn,
        type: "payment",
        amount_minor: -paid,
        note: `مع التوريد ${number}`,
      });
    }
    if (costMoved) {
      const changes = await recomputeRecipeCosts(db);
      await auditCostChanges(
        db,
        changes,
        `توريد ${number} من ${supplier.name}`,
        writer.user_id,
        writer.now,
      );
    }
    await writeAudit(db, "purchase", "purchase", id, writer.user_id, writer.now, {
      number,
      supplier_id: supplier.id,
      total_minor: total,
      paid_minor: paid,
      lines: lines.length,
    });
    return { id, number, total: fromMinor(total), paid: fromMinor(paid) };
  });
}

const PURCHASE_VOID: VoidSteps = {
  readSql: "SELECT id, number, supplier_id, status, total_minor FROM purchases WHERE id = ?",
  linesSql:
    "SELECT id, product_id, qty_milli FROM purchase_lines WHERE purchase_id = ? ORDER BY position",
  markVoidSql:
    "UPDATE purchases SET status = 'void', voided_at = ?, voided_by = ?, void_reason = ? WHERE id = ?",
  stockSign: -1,
  moveKind: "purchase_void",
  notFound: "التوريد غير موجود",
  alreadyVoid: "التوريد ملغى من قبل",
};

export async function voidPurchase(
  db: DbHandle,
  input: { id?: unknown; reason?: unknown },
  writer: Writer,
): Promise<{ id: string; number: number }> {
  const reason = voidReason(input.reason);
  return db.transaction(async () => {
    const purchase = await voidSupplierDocument(
      db,
      PURCHASE_VOID,
      input.id,
      reason,
      writer,
      async (found) => {
        if (found.total_minor <= 0) return;
        await addSupplierTxn(db, {
          supplier_id: found.supplier_id,
          type: "reversal",
          amount_minor: -found.total_minor,
          purchase_id: found.id,
          note: `إلغاء التوريد ${found.number}: ${reason}`,
          ...writer,
        });
      },
    );
    await writeAudit(db, "purchase_void", "purchase", purchase.id, writer.user_id, writer.now, {
      number: purchase.number,
      total_minor: purchase.total_minor,
      reason,
    });
    return { id: purchase.id, number: purchase.number };
  });
}
