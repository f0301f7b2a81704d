// Voiding a purchase or a damage record walks the same steps: find it once, put its lines' stock
// back, settle the supplier's account, and mark it void. Each kind gives its own SQL and words.
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { moveStock, type StockReason } from "../sales/stockMoves";
import type { Writer } from "./documentInput";

export interface VoidableDocument {
  [column: string]: unknown;
  id: string;
  number: number;
  supplier_id: string;
  status: string;
  total_minor: number;
}

export interface VoidSteps {
  readSql: string;
  linesSql: string;
  markVoidSql: string;
  /** +1 when the void brings goods back to stock, -1 when it takes them out again. */
  stockSign: 1 | -1;
  moveKind: StockReason;
  notFound: string;
  alreadyVoid: string;
}

/** Runs inside the caller's transaction; `settle` books the supplier's side before the mark. */
export async function voidSupplierDocument<Row extends VoidableDocument>(
  db: DbHandle,
  steps: VoidSteps,
  id: unknown,
  reason: string,
  writer: Writer,
  settle: (document: Row) => Promise<void>,
): Promise<Row> {
  const document = typeof id === "string" ? await firstRow<Row>(db, steps.readSql, [id]) : null;
  if (!document) throw new DomainError("NOT_FOUND", steps.notFound);
  if (document.status === "void") throw new DomainError("VOID", steps.alreadyVoid);
  const lines = await db.all<{ id: string; product_id: string | null; qty_milli: number }>(
    steps.linesSql,
    [document.id],
  );
  for (const line of lines) {
    await moveStock(
      db,
      line.product_id,
      steps.stockSign * line.qty_milli,
      steps.moveKind,
      document.id,
      line.id,
      writer.user_id,
      writer.now,
    );
  }
  await settle(document);
  await db.run(steps.markVoidSql, [writer.now, writer.user_id, reason, document.id]);
  return document;
}
