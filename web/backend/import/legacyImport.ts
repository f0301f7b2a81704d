/** The earlier web version's whole history written into a new, empty database in one transaction. */
import { DomainError, isDomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { ActionContext } from "../actions/actionContext";
import { runAction } from "../actions/runAction";
import { writeAudit } from "../audit/auditLog";
import { writeSetting } from "../shop/settingsStore";
import { updatePrices } from "./importStore";
import type { LegacyExport, LegacyObject } from "./legacyExport";
import { legacyInvoiceRows, recordFailure } from "./legacyInvoices";
import {
  idsOf,
  insertLegacyDebts,
  insertLegacyInvoices,
  raiseInvoiceCounter,
  type LegacyDebtRow,
} from "./legacyStore";
import { hasText, idOf, isoOr, listOf, minorOf, without } from "./legacyValues";
import { PROGRESS_EVERY, type ProgressStep } from "../progress";

type StepProgress = (step: ProgressStep, done: number, total: number) => void;

/** Calls `report` at the step's start, every few records and at its end. */
function counter(step: ProgressStep, total: number, report: StepProgress) {
  report(step, 0, total);
  let done = 0;
  return () => {
    done += 1;
    if (done % PROGRESS_EVERY === 0 || done === total) report(step, done, total);
  };
}

export interface LegacyStats {
  products: number;
  clients: number;
  invoices: number;
  voided: number;
  debt_txns: number;
  expenses: number;
}

const SHOP_FIELDS = [
  "name",
  "phone",
  "address",
  "footer",
  "business_type",
  "exchange_rate",
  "product_categories",
  "cat_images",
  "working_hours_start",
  "working_hours_end",
  "working_days",
] as const;

const OLD_DEBT_NOTE = "من النظام القديم";

async function requireEmpty(db: DbHandle): Promise<void> {
  const [{ invoices, products }] = await db.all<{ invoices: number; products: number }>(
    `SELECT EXISTS (SELECT 1 FROM invoices) AS invoices, EXISTS (SELECT 1 FROM products) AS products`,
  );
  if (invoices) {
    throw new DomainError(
      "NOT_EMPTY",
      "يوجد فواتير على هذا الجهاز. الاستيراد يتم على جهاز جديد فقط.",
    );
  }
  if (products) {
    throw new DomainError(
      "NOT_EMPTY",
      "يوجد أصناف على هذا الجهاز. الاستيراد يتم على جهاز جديد فقط.",
    );
  }
}

/** The reason a record was refused: the action's Arabic text, or a constraint of the tables. */
function refusedRecord(kind: string, id: string, error: unknown): unknown {
  if (isDomainError(error)) return recordFailure(kind, id, error.message);
  if (typeof error === "string" && /constraint/i.test(error)) {
    return recordFailure(kind, id, "بياناته غير صالحة أو مكررة");
  }
  return error;
}

export async function importLegacyData(
  db: DbHandle,
  document: LegacyExport,
  options: { user_id: string; now?: string; onProgress?: StepProgress },
): Promise<LegacyStats> {
  const report: StepProgress = options.onProgress ?? (() => undefined);
  const now = options.now ?? new Date().toISOString();
  const userId = options.user_id;
  const ctx: ActionContext = { user_id: userId, now: () => now };
  const act = (action: string, payload: unknown) => runAction(db, action, payload, ctx);
  const merchant = plainObject<LegacyObject>(document.merchant);
  const merchantId = String(merchant.id);
  const stats: LegacyStats = {
    products: 0,
    clients: 0,
    invoices: 0,
    voided: 0,
    debt_txns: 0,
    expenses: 0,
  };

  return db.transaction(async () => {
    await requireEmpty(db);

    const settings = plainObject<LegacyObject>(document.shop_settings);
    const shop: LegacyObject = {};
    for (const key of SHOP_FIELDS) if (Object.hasOwn(settings, key)) shop[key] = settings[key];
    shop.name ??= merchant.name;
    shop.business_type ??= merchant.business_type;
    await act("upsertShop", shop);

    const prices: Array<{ id: string; price_minor: number; cost_minor: number }> = [];
    const products = listOf(document, "products");
    const productDone = counter("products", products.length, report);
    for (const product of products) {
      productDone();
      const id = idOf(product.id);
      if (id === null || !hasText(product.name)) continue;
      try {
        await act("insertProduct", {
          ...without(product, ["merchant_id"]),
          id,
          created_at: isoOr(product.created_at, now),
        });
      } catch (error) {
        throw refusedRecord("الصنف", id, error);
      }
      // The file's pound prices stand, whatever the dollar prices would make of them.
      prices.push({ id, price_minor: minorOf(product.sell), cost_minor: minorOf(product.buy) });
      stats.products++;
    }
    await updatePrices(db, prices);

    const clientIds = new Set<string>();
    const clientList = listOf(document, "clients");
    const clientDone = counter("clients", clientList.length, report);
    for (const client of clientList) {
      clientDone();
      const id = idOf(client.id);
      if (id === null || !hasText(client.name)) continue;
      try {
        // The client action keeps an existing id as it is; a repeat in the file is a fault.
        if (clientIds.has(id)) throw new DomainError("INVALID_FILE", "رقمه مكرر في الملف");
        await act("insertClient", {
          ...without(client, ["merchant_id", "balance"]),
          id,
          created_at: isoOr(client.created_at, now),
        });
      } catch (error) {
        throw refusedRecord("الزبون", id, error);
      }
      clientIds.add(id);
      stats.clients++;
    }

    const clients = await idsOf(db, "clients");
    const invoiceList = listOf(document, "invoices");
    report("invoices", 0, invoiceList.length);
    const invoices = legacyInvoiceRows(invoiceList, clients, await idsOf(db, "products"), now);
    await insertLegacyInvoices(db, invoices.invoices, invoices.lines, userId);
    stats.invoices = invoices.invoices.length;
    report("invoices", invoiceList.length, invoiceList.length);
    stats.voided = invoices.voided;
    await raiseInvoiceCounter(db, 1000 + stats.invoices);

    const debts: LegacyDebtRow[] = [];
    const movements = listOf(document, "debt_txns");
    report("debt_txns", 0, movements.length);
    for (const movement of movements) {
      const clientId = idOf(movement.client_id);
      const amount = Math.abs(minorOf(movement.amount));
      if (clientId === null || !clients.has(clientId) || amount === 0) continue;
      if (!Number.isSafeInteger(amount))
        throw recordFailure("حركة دين الزبون", clientId, "مبلغ غير صحيح");
      const payment = movement.type === "payment";
      debts.push({
        client_id: clientId,
        type: payment ? "payment" : "debt",
        amount_minor: payment ? -amount : amount,
        note: hasText(movement.note) ? String(movement.note) : OLD_DEBT_NOTE,
        due_date: hasText(movement.due_date) ? String(movement.due_date) : null,
        created_at: isoOr(movement.created_at, now),
      });
    }
    await insertLegacyDebts(db, debts, userId);
    stats.debt_txns = debts.length;
    report("debt_txns", movements.length, movements.length);

    const expenses = listOf(document, "expenses");
    const expenseDone = counter("expenses", expenses.length, report);
    for (const expense of expenses) {
      expenseDone();
      const id = idOf(expense.id);
      if (id === null || !hasText(expense.title)) continue;
      try {
        await act("insertExpense", {
          ...without(expense, ["merchant_id"]),
          id,
          created_at: isoOr(expense.created_at, now),
        });
      } catch (error) {
        throw refusedRecord("المصروف", id, error);
      }
      stats.expenses++;
    }

    await writeSetting(db, "legacy_import", {
      merchant_id: merchantId,
      exported_at: document.exported_at ?? null,
      imported_at: now,
      stats,
    });
    await writeAudit(db, "legacy_import", "shop", merchantId, userId, now, { ...stats });
    return stats;
  });
}
