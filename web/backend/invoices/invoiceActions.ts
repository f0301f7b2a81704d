import { defineActions } from "../actions/actionContext";
import { allInvoices } from "./invoiceRecordReads";
import {
  findInvoiceByBarcode,
  listInvoices,
  loadInvoice,
  type ListInvoicesRequest,
} from "./invoiceQueries";

export const invoiceActions = defineActions({
  async getInvoices(_payload: Record<string, never>, { db }) {
    return allInvoices(db);
  },

  async getInvoice(payload: { id?: unknown }, { db }) {
    return loadInvoice(db, String(payload.id ?? ""));
  },

  async findInvoiceByBarcode(payload: { code?: unknown }, { db }) {
    return findInvoiceByBarcode(db, payload.code);
  },

  async listInvoices(payload: ListInvoicesRequest, { db, now }) {
    return listInvoices(db, payload, now);
  },
});
