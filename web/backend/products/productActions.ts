import { plainObject } from "../../domain/json";
import { DomainError } from "../../domain/errors";
import { assignProductCodes, newProductCode } from "./productCodeStore";
import type { DbHandle } from "../../storage/dbHandle.types";
import { productForUi, type ProductRecord } from "./productRecords";
import { listProducts } from "./productList";
import {
  archiveProduct,
  changeProduct,
  createProduct,
  readProduct,
  type ProductInput,
} from "./productStore";
import { defineActions } from "../actions/actionContext";

async function productRecord(db: DbHandle, id: string): Promise<ProductRecord[]> {
  const row = await readProduct(db, id);
  if (!row) throw new DomainError("PRODUCT_NOT_FOUND", "الصنف غير موجود");
  return [productForUi(row)];
}

export const productActions = defineActions({
  async getProducts(_payload: Record<string, never>, { db }) {
    return listProducts(db);
  },

  async insertProduct(payload: ProductInput, { db, now, ctx }) {
    return db.transaction(async () =>
      productRecord(db, await createProduct(db, payload, ctx.user_id, now)),
    );
  },

  async updateProduct(payload: { id?: unknown; upd?: unknown }, { db, now, ctx }) {
    const id = String(payload.id ?? "");
    return db.transaction(async () => {
      await changeProduct(db, id, plainObject<ProductInput>(payload.upd), ctx.user_id, now);
      return productRecord(db, id);
    });
  },

  /** The root's quick stock edit: an update of the quantity alone. */
  async updateProductQty(payload: { id?: unknown; qty?: unknown }, { db, now, ctx }) {
    const id = String(payload.id ?? "");
    return db.transaction(async () => {
      await changeProduct(db, id, { qty: payload.qty }, ctx.user_id, now);
      return productRecord(db, id);
    });
  },

  async setTrackStock(payload: { ids?: unknown; track_stock?: unknown }, { db, now, ctx }) {
    const ids = Array.isArray(payload.ids) ? payload.ids.map(String) : [];
    if (ids.length === 0) throw new DomainError("INVALID", "لم يُختر أي صنف");
    const track = payload.track_stock !== false;
    await db.transaction(async () => {
      for (const id of ids) await changeProduct(db, id, { track_stock: track }, ctx.user_id, now);
    });
    return { count: ids.length };
  },

  async deleteProduct(payload: { id?: unknown }, { db, now, ctx }) {
    const id = String(payload.id ?? "");
    await db.transaction(() => archiveProduct(db, id, ctx.user_id, now));
    return null;
  },

  async newProductCode(_payload: Record<string, never>, { db }) {
    return newProductCode(db);
  },

  async assignProductCodes(payload: { ids?: unknown; replace?: unknown }, { db, now, ctx }) {
    return assignProductCodes(db, payload, ctx.user_id, now);
  },
});
