import { defineActions } from "../actions/actionContext";
import { recordDamage, voidDamage, type DamageInput } from "./damageStore";
import { recordPurchase, voidPurchase, type PurchaseInput } from "./purchaseStore";
import { recordSupplierTxn, type SupplierTxnInput } from "./supplierAccount";
import { suppliedProducts, supplierDamages, suppliersSummary } from "./supplierReads";
import { supplierStatement } from "./supplierStatement";

interface VoidInput {
  id?: unknown;
  reason?: unknown;
}

export const purchasingActions = defineActions({
  recordPurchase(payload: PurchaseInput, { db, now, ctx }) {
    return recordPurchase(db, payload, { user_id: ctx.user_id, now });
  },

  voidPurchase(payload: VoidInput, { db, now, ctx }) {
    return voidPurchase(db, payload, { user_id: ctx.user_id, now });
  },

  async insertSupplierTxn(payload: SupplierTxnInput, { db, now, ctx }) {
    return { balance: await recordSupplierTxn(db, payload, { user_id: ctx.user_id, now }) };
  },

  getSupplierStatement(payload: { supplier_id?: unknown; from?: unknown; to?: unknown }, { db }) {
    return supplierStatement(db, payload);
  },

  getSuppliedProducts(payload: { supplier_id?: unknown }, { db }) {
    return suppliedProducts(db, payload.supplier_id);
  },

  getSuppliersSummary(_payload: Record<string, never>, { db }) {
    return suppliersSummary(db);
  },

  recordDamage(payload: DamageInput, { db, now, ctx }) {
    return recordDamage(db, payload, { user_id: ctx.user_id, now });
  },

  voidDamage(payload: VoidInput, { db, now, ctx }) {
    return voidDamage(db, payload, { user_id: ctx.user_id, now });
  },

  getSupplierDamages(payload: { supplier_id?: unknown }, { db }) {
    return supplierDamages(db, payload.supplier_id);
  },
});
