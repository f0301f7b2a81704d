/**
 * A sale made permanent: numbered, written with its lines, stock, debt and audit row in one
 * transaction. Posting is idempotent by invoice id: the same sale sent again is answered from
 * what is stored, and a different sale under a known id is refused.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { checkSaleFigures, checkSaleLine } from "../../domain/sales/lineChecks";
import { recordedOffers } from "../../domain/sales/offerRecords";
import { isSameResentSale, type SentSale } from "../../domain/sales/sameSale";
import { invoiceTotals } from "../../domain/sales/totals";
import type { DbHandle } from "../../storage/dbHandle.types";
import { invoiceExtra } from "../invoices/invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "../invoices/invoiceRows";
import { writeInvoiceDebt } from "./invoiceDebt";
import { nextInvoiceNumber, numberTaken } from "./invoiceNumber";
import { moveStocks } from "./stockMoves";
import type { SaleProduct } from "./saleReads";

export interface SaleLine {
  product_id: string | null;
  name: string;
  code?: string | null;
  unit?: string | null;
  modifiers?: unknown[];
  qty_milli: number;
  /** Modifier surcharges included. */
  unit_price_minor: number;
  /** When absent, the product's current cost (0 for a line without a product). */
  unit_cost_minor?: number;
}

export interface SaleRequest {
  id: string;
  lines: SaleLine[];
  payment: string;
  /** Required for a credit sale. */
  client_id?: string | null;
  discount_minor?: number;
  vat_rate_pct?: number;
  rounding_step_minor?: number;
  /** The number a replayed sale asks for. */
  number?: number;
  notes?: string | null;
  extra?: Record<string, unknown>;
  user_id: string;
  /** Time of the stock, debt and audit rows; the current time when absent. */
  now?: string;
  /** The invoice's time; `now` when absent. */
  created_at?: string;
  /** The linked till the sale was made on or paid at (2 to 9); its cash is that till's drawer's. */
  device_no?: number;
}

export interface PostedSale {
  invoice: InvoiceRow;
  lines: InvoiceLineRow[];
  duplicate: boolean;
}

/** The checks made before any database work. */
export function checkSaleRequest(
  request: Pick<
    SaleRequest,
    | "id"
    | "lines"
    | "payment"
    | "client_id"
    | "discount_minor"
    | "vat_rate_pct"
    | "rounding_step_minor"
  >,
): void {
  if (!request.id) throw new DomainError("INVALID", "معرّف الفاتورة مطلوب");
  if (request.lines.length === 0) throw new DomainError("EMPTY_CART", "السلة فارغة");
  if (request.payment === "debt" && !request.client_id)
    throw new DomainError("CLIENT_REQUIRED", "اختر العميل للبيع الآجل");
  for (const line of request.lines) checkSaleLine(line);
  checkSaleFigures(request);
}

export async function getInvoiceRow(db: DbHandle, id: string): Promise<InvoiceRow | null> {
  const [row] = await db.all<InvoiceRow>("SELECT * FROM invoices WHERE id = ?", [id]);
  return row ?? null;
}

export type LineFigures = Pick<
  InvoiceLineRow,
  "id" | "product_id" | "qty_milli" | "returned_qty_milli" | "unit_price_minor" | "unit_cost_minor"
>;

export function getLineRows(db: DbHandle, invoiceId: string): Promise<LineFigures[]> {
  return db.all<LineFigures>(
    "SELECT id, product_id, qty_milli, returned_qty_milli, unit_price_minor, unit_cost_minor FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
    [invoiceId],
  );
}

function conflict(): DomainError {
  return new DomainError("ID_CONFLICT", "معرّف الفاتورة مستخدم لفاتورة مختلفة");
}

const offersTotal = (extra: unknown): number =>
  recordedOffers(extra).reduce((sum, offer) => sum + offer.amount_minor, 0);

/** A sale sent under a known id, with everything that decides what is stored. */
export type ResentSale = Omit<SentSale, "lines"> & { id: string; lines: SaleLine[] };

/**
 * The stored sale when the id is known and the request is that very sale (duplicate), null for a
 * new id; ID_CONFLICT for any other sale under a known id.
 */
export async function findKnownSale(db: DbHandle, sent: ResentSale): Promise<PostedSale | null> {
  const invoice = await getInvoiceRow(db, sent.id);
  if (!invoice) return null;
  const lines = await db.all<InvoiceLineRow>(
    "SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
    [sent.id],
  );
  const stored = {
    ...invoice,
    offers_minor: offersTotal(invoiceExtra(invoice)),
    has_returns: lines.some((line) => line.returned_qty_milli > 0),
    lines: lines.map((line) => ({ ...line, modifiers: line.modifiers_json })),
  };
  const resent = {
    ...sent,
    lines: sent.lines.map((line) => ({ ...line, modifiers: line.modifiers ?? [] })),
  };
  if (!isSameResentSale(stored, resent)) throw conflict();
  return { invoice, lines, duplicate: true };
}

/** A posting request as the sale it would store; its offers are those its extra records. */
function resentSale(request: SaleRequest): ResentSale {
  const offers = offersTotal(request.extra ?? {});
  return {
    id: request.id,
    lines: request.lines,
    payment: request.payment,
    client_id: request.client_id || null,
    vat_rate_pct: request.vat_rate_pct ?? 0,
    rounding_step_minor: request.rounding_step_minor ?? 0,
    manual_discount_minor: (request.discount_minor ?? 0) - offers,
    offers_minor: offers,
  };
}

/** The products a sale's lines name, each once. */
export function saleProductIds(lines: readonly SaleLine[]): string[] {
  return [
    ...new Set(lines.map((line) => line.product_id).filter((id): id is string => Boolean(id))),
  ];
}

async function saleProducts(
  db: DbHandle,
  lines: readonly SaleLine[],
): Promise<Map<string, SaleProduct>> {
  const ids = saleProductIds(lines);
  if (ids.length === 0) return new Map();
  const rows = await db.all<SaleProduct>(
    "SELECT id, cost_minor, track_stock FROM products WHERE id IN (SELECT value FROM json_each(?))",
    [JSON.stringify(ids)],
  );
  return new Map(rows.map((row) => [row.id, row]));
}

async function requireClient(db: DbHandle, clientId: string): Promise<void> {
  const rows = await db.all("SELECT 1 AS known FROM clients WHERE id = ?", [clientId]);
  if (rows.length === 0) throw new DomainError("CLIENT_NOT_FOUND", "العميل غير موجود");
}

/** The wished number when it is free, else the counter's next (noting the wish on the invoice). */
async function invoiceNumber(
  db: DbHandle,
  wished: number | undefined,
  extra: Record<string, unknown>,
): Promise<number> {
  if (wished !== undefined && Number.isSafeInteger(wished) && wished > 0) {
    if (!(await numberTaken(db, wished))) return wished;
    extra.printed_number = wished;
  }
  return nextInvoiceNumber(db);
}

const INSERT_INVOICE = `INSERT INTO invoices (id, number, status, payment, client_id, sub_total_minor, discount_minor, vat_rate_pct,
    vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, notes, created_by, created_at, extra_json)
  VALUES (?, ?, 'posted', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
  RETURNING *, (SELECT name FROM users WHERE users.id = invoices.created_by) AS created_by_name`;

const INSERT_LINES = `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit, modifiers_json, qty_milli,
    returned_qty_milli, unit_price_minor, unit_cost_minor)
  SELECT l.value ->> 'id', ?1, l.value ->> 'position', l.value ->> 'product_id', l.value ->> 'name', l.value ->> 'code',
    l.value ->> 'unit', l.value ->> 'modifiers_json', l.value ->> 'qty_milli', 0, l.value ->> 'unit_price_minor', l.value ->> 'unit_cost_minor'
  FROM json_each(?2) l ORDER BY l.key
  RETURNING *`;

/**
 * Writes a sale under an id known to be new; the caller holds the transaction. `known` are the
 * lines' products when the caller has read them already.
 */
export async function writeNewSale(
  db: DbHandle,
  request: SaleRequest,
  known?: Map<string, SaleProduct>,
): Promise<PostedSale> {
  const now = request.now ?? new Date().toISOString();
  const clientId = request.client_id || null;
  if (clientId) await requireClient(db, clientId);

  const products = known ?? (await saleProducts(db, request.lines));
  const lines = request.lines.map((line, position) => {
    const product = line.product_id ? products.get(line.product_id) : undefined;
    if (line.product_id && !product)
      throw new DomainError("PRODUCT_NOT_FOUND", `الصنف غير موجود: ${line.name}`);
    return {
      id: globalThis.crypto.randomUUID(),
      position,
      product_id: line.product_id || null,
      name: line.name,
      code: line.code ?? null,
      unit: line.unit ?? null,
      modifiers_json: JSON.stringify(line.modifiers ?? []),
      qty_milli: line.qty_milli,
      unit_price_minor: line.unit_price_minor,
      unit_cost_minor: line.unit_cost_minor ?? product?.cost_minor ?? 0,
    };
  });

  const totals = invoiceTotals(lines, {
    discount_minor: request.discount_minor ?? 0,
    vat_rate_pct: request.vat_rate_pct ?? 0,
    rounding_step_minor: request.rounding_step_minor ?? 0,
  });
  const extra = { ...(request.extra ?? {}) };
  const number = await invoiceNumber(db, request.number, extra);

  const [invoice] = await db.all<InvoiceRow>(INSERT_INVOICE, [
    request.id,
    number,
    request.payment,
    clientId,
    totals.sub_total_minor,
    totals.discount_minor,
    request.vat_rate_pct ?? 0,
    totals.vat_minor,
    request.rounding_step_minor ?? 0,
    totals.rounding_minor,
    totals.total_minor,
    totals.profit_minor,
    request.notes ?? null,
    request.user_id,
    request.created_at ?? now,
    JSON.stringify(extra),
  ]);
  const stored = await db.all<InvoiceLineRow>(INSERT_LINES, [request.id, JSON.stringify(lines)]);
  stored.sort((a, b) => a.position - b.position);

  const tracked = lines.filter(
    (line) => line.product_id && products.get(line.product_id)?.track_stock,
  );
  await moveStocks(
    db,
    tracked.map((line) => ({
      product_id: line.product_id,
      delta_milli: -line.qty_milli,
      line_id: line.id,
    })),
    { reason: "sale", invoice_id: request.id, user_id: request.user_id, now },
  );
  // A credit sale of nothing owes nothing: no row of 0 on the customer's account.
  if (request.payment === "debt" && clientId && totals.total_minor > 0) {
    await writeInvoiceDebt(db, {
      client_id: clientId,
      type: "debt",
      amount_minor: totals.total_minor,
      invoice_id: request.id,
      note: `فاتورة ${number}`,
      user_id: request.user_id,
      now,
    });
  }
  await writeAudit(db, "sale", "invoice", request.id, request.user_id, now, {
    number,
    total_minor: totals.total_minor,
    payment: request.payment,
    ...(request.device_no ? { device_no: request.device_no } : {}),
  });
  return { invoice, lines: stored, duplicate: false };
}

/** Posts a sale, or answers the stored one when the same sale was posted before. */
export async function postSale(db: DbHandle, request: SaleRequest): Promise<PostedSale> {
  checkSaleRequest(request);
  const fixed = { ...request, now: request.now ?? new Date().toISOString() };
  return db.transaction(
    async () => (await findKnownSale(db, resentSale(fixed))) ?? writeNewSale(db, fixed),
  );
}
