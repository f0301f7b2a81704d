/** Journal entries and the rules that derive them from the shop's own records. */
import { amountMinor } from "../money";
import { clientAccountKey, EARLIER_BALANCES, expenseAccountKey, paymentAccountKey } from "./chart";

export type EntryKind =
  | "sale"
  | "return"
  | "void"
  | "amend"
  | "imported"
  | "debt"
  | "opening"
  | "payment"
  | "expense"
  | "drawer"
  | "damage"
  | "manual";

export interface EntryLine {
  account: string;
  debit_minor: number;
  credit_minor: number;
}

export interface LedgerEntry {
  key: string;
  date: string;
  kind: EntryKind;
  memo: string;
  ref: string;
  lines: EntryLine[];
  manual?: { id: number; reverses: number | null; reversed: boolean; by: string };
}

/** A hand-entered credit shown by the earlier program as the customer's own money. */
export const OPENING_CREDIT_NOTE = "رصيد له من البرنامج السابق";

export const debitLine = (account: string, amount: number): EntryLine => ({
  account,
  debit_minor: amount,
  credit_minor: 0,
});
export const creditLine = (account: string, amount: number): EntryLine => ({
  account,
  debit_minor: 0,
  credit_minor: amount,
});

/** A line of a negative amount stands on the other side: books show no negative debit or credit. */
function sided(line: EntryLine): EntryLine {
  if (line.debit_minor >= 0 && line.credit_minor >= 0) return line;
  const debit = Math.max(0, line.debit_minor) + Math.max(0, -line.credit_minor);
  const credit = Math.max(0, line.credit_minor) + Math.max(0, -line.debit_minor);
  return { account: line.account, debit_minor: debit, credit_minor: credit };
}

/**
 * Lines of 0 are dropped from `lines`, which the entry keeps; an entry left without lines is none.
 * Built field by field: an object spread costs microseconds, and a month's statement builds tens
 * of thousands of entries.
 */
export function entry(fields: Omit<LedgerEntry, "lines">, lines: EntryLine[]): LedgerEntry | null {
  let kept = 0;
  for (const line of lines)
    if (line.debit_minor !== 0 || line.credit_minor !== 0) lines[kept++] = sided(line);
  if (kept === 0) return null;
  lines.length = kept;
  const { key, date, kind, memo, ref, manual } = fields;
  return manual === undefined
    ? { key, date, kind, memo, ref, lines }
    : { key, date, kind, memo, ref, lines, manual };
}

/** Sorts in place by date as text; the sort is stable, so equal dates keep the order of gathering. */
export function sortByDate<T extends { date: string }>(items: T[]): T[] {
  return items.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

// ---- invoice events ----

export interface LedgerInvoiceLine {
  id: string;
  qty_milli: number;
  unit_cost_minor: number;
}

/** What an invoice's entries name: its id, number and payment account. */
export interface InvoiceHead {
  id: string;
  number: number;
  payment: string;
  client_id: string | null;
}

export interface LedgerInvoice extends InvoiceHead {
  lines: LedgerInvoiceLine[];
}

export interface InvoiceAuditRow {
  id: number;
  action: "sale" | "void" | "return" | "amend";
  invoice_id: string;
  created_at: string;
  detail: Record<string, unknown>;
}

const num = (value: unknown): number => (typeof value === "number" ? value : Number(value) || 0);

/** What is left of one invoice's goods as its events go by. */
export interface GoodsLeft {
  cost(): number;
  giveBack(lineId: unknown, qtyMilli: number): number;
  clear(): number;
}

/** An invoice nothing was ever given back from: its goods are whole. */
export class WholeGoods implements GoodsLeft {
  constructor(private readonly whole: number) {}

  cost(): number {
    return this.whole;
  }

  giveBack(): number {
    return 0;
  }

  clear(): number {
    return this.whole;
  }
}

/** Goods replayed line by line, from each line's `qty_milli` as the invoice came into the books. */
export class RemainingGoods implements GoodsLeft {
  private readonly left = new Map<string, number>();

  constructor(private readonly invoice: LedgerInvoice) {
    for (const line of invoice.lines) this.left.set(line.id, line.qty_milli);
  }

  cost(): number {
    return this.invoice.lines.reduce(
      (sum, line) => sum + amountMinor(this.left.get(line.id) ?? 0, line.unit_cost_minor),
      0,
    );
  }

  /** Lowers one line (never below 0) and answers the cost that went back. */
  giveBack(lineId: unknown, qtyMilli: number): number {
    const before = this.cost();
    const id = String(lineId);
    const left = this.left.get(id);
    if (left !== undefined) this.left.set(id, Math.max(0, left - qtyMilli));
    return before - this.cost();
  }

  /** Empties the invoice and answers the cost that was left. */
  clear(): number {
    const cost = this.cost();
    for (const id of this.left.keys()) this.left.set(id, 0);
    return cost;
  }
}

/** One invoice audit row's entries, given the invoice's goods just before it. */
export function invoiceEventEntries(
  row: InvoiceAuditRow,
  invoice: InvoiceHead,
  goods: GoodsLeft,
  revision: { invoice: InvoiceHead; full_cost: number } | null,
): LedgerEntry[] {
  const pay = paymentAccountKey(invoice);
  const d = row.detail;
  const date = row.created_at;
  const ref = invoice.id;
  if (row.action === "sale") {
    const total = num(d.total_minor);
    const cost = goods.cost();
    return kept(
      entry({ key: `sale:${ref}`, date, kind: "sale", memo: `فاتورة ${invoice.number}`, ref }, [
        debitLine(pay, total),
        creditLine("41", total),
        debitLine("51", cost),
        creditLine("31", cost),
      ]),
    );
  }
  if (row.action === "return") {
    const cost = goods.giveBack(d.line_id, num(d.qty_milli));
    const refund = num(d.refund_minor);
    const memo = `ترجيع من فاتورة ${invoice.number}`;
    return kept(
      entry({ key: `return:${row.id}`, date, kind: "return", memo, ref }, [
        debitLine("42", refund),
        creditLine(pay, refund),
        debitLine("31", cost),
        creditLine("51", cost),
      ]),
    );
  }
  const cost = goods.clear();
  const voided = row.action === "void";
  const total = num(voided ? d.total_minor : d.old_total_minor);
  const memo = `${voided ? "إلغاء" : "تعديل"} فاتورة ${invoice.number}`;
  const out = kept(
    entry({ key: `${row.action}:${ref}`, date, kind: row.action, memo, ref }, [
      debitLine("41", total),
      creditLine(pay, total),
      debitLine("31", cost),
      creditLine("51", cost),
    ]),
  );
  if (!voided && revision) {
    const newTotal = num(d.new_total_minor);
    const next = revision.invoice;
    const made = entry(
      {
        key: `sale:${next.id}`,
        date,
        kind: "sale",
        memo: `فاتورة ${next.number} (تعديل للفاتورة ${invoice.number})`,
        ref: next.id,
      },
      [
        debitLine(paymentAccountKey(next), newTotal),
        creditLine("41", newTotal),
        debitLine("51", revision.full_cost),
        creditLine("31", revision.full_cost),
      ],
    );
    if (made) out.push(made);
  }
  return out;
}

const kept = (made: LedgerEntry | null): LedgerEntry[] => (made ? [made] : []);

// ---- the other sources ----

/** An invoice of the old program as it was imported: its total and its goods' cost then. */
export interface ImportedInvoiceRow {
  id: string;
  number: number;
  payment: string;
  client_id: string | null;
  total_minor: number;
  cost_minor: number;
  created_at: string;
}

/**
 * Its sale, at its own time and at its figures of the import whatever changed since: returns, a
 * void or an amendment made here are entries of their own, as for any sale. A credit sale goes to
 * earlier balances: the customer's debt came in with the old program's debt rows.
 */
export function importedEntry(row: ImportedInvoiceRow): LedgerEntry | null {
  const account = row.payment === "debt" ? EARLIER_BALANCES : paymentAccountKey(row);
  return entry(
    {
      key: `imported:${row.id}`,
      date: row.created_at,
      kind: "imported",
      memo: `فاتورة ${row.number} (من النسخة القديمة)`,
      ref: row.id,
    },
    [
      debitLine(account, row.total_minor),
      creditLine("41", row.total_minor),
      debitLine("51", row.cost_minor),
      creditLine("31", row.cost_minor),
    ],
  );
}

/** A line's figures for the books. */
export interface ImportedLine extends LedgerInvoiceLine {
  returned_qty_milli: number;
}

/** A return made on this device: what it took back and what it refunded. */
export interface ReturnMade {
  line_id?: unknown;
  qty_milli?: unknown;
  refund_minor?: unknown;
}

/**
 * The lines of an imported invoice as they were imported: what is left of each, plus what the
 * returns made here took back. The old program's own returns were never in the books.
 */
export function linesAtImport(
  lines: readonly ImportedLine[],
  returns: readonly ReturnMade[],
): LedgerInvoiceLine[] {
  const back = new Map<string, number>();
  for (const made of returns) {
    const id = String(made.line_id);
    back.set(id, (back.get(id) ?? 0) + num(made.qty_milli));
  }
  return lines.map((line) => ({
    id: line.id,
    qty_milli: line.qty_milli - line.returned_qty_milli + (back.get(line.id) ?? 0),
    unit_cost_minor: line.unit_cost_minor,
  }));
}

/** The total when imported: every return made here lowered it by its refund. */
export const totalAtImport = (totalNow: number, returns: readonly ReturnMade[]): number =>
  returns.reduce((sum, made) => sum + num(made.refund_minor), totalNow);

export interface DebtRow {
  id: number;
  client_id: string;
  amount_minor: number;
  note: string | null;
  created_at: string;
}

export function debtEntry(row: DebtRow): LedgerEntry | null {
  const a = Math.abs(row.amount_minor);
  const note = (row.note ?? "").trim();
  const client = clientAccountKey(row.client_id);
  const base = { date: row.created_at, ref: String(row.id) };
  if (row.amount_minor > 0)
    return entry({ ...base, key: `debt:${row.id}`, kind: "debt", memo: note || "دين" }, [
      debitLine(client, a),
      creditLine("32", a),
    ]);
  if (note === OPENING_CREDIT_NOTE)
    return entry({ ...base, key: `opening:${row.id}`, kind: "opening", memo: note }, [
      debitLine("32", a),
      creditLine(client, a),
    ]);
  return entry(
    { ...base, key: `payment:${row.id}`, kind: "payment", memo: note ? `دفعة — ${note}` : "دفعة" },
    [debitLine("11", a), creditLine(client, a)],
  );
}

export interface ExpenseRow {
  id: string;
  title: string;
  amount_minor: number;
  category: string | null;
  created_at: string;
}

export function expenseEntry(row: ExpenseRow): LedgerEntry | null {
  return entry(
    {
      key: `expense:${row.id}`,
      date: row.created_at,
      kind: "expense",
      memo: row.title,
      ref: row.id,
    },
    [
      debitLine(expenseAccountKey(row.category), row.amount_minor),
      creditLine("31", row.amount_minor),
    ],
  );
}

export interface DrawerRow {
  id: number;
  until: string;
  expected_minor: number;
  counted_minor: number;
  float_left_minor: number;
}

export function drawerEntry(row: DrawerRow): LedgerEntry | null {
  const d = row.counted_minor - row.expected_minor;
  const taken = row.counted_minor - row.float_left_minor;
  const memo = d < 0 ? "عدّ الصندوق: عجز" : d > 0 ? "عدّ الصندوق: زيادة" : "عدّ الصندوق";
  const difference =
    d < 0 ? [debitLine("53", -d), creditLine("11", -d)] : [debitLine("11", d), creditLine("43", d)];
  return entry(
    { key: `drawer:${row.id}`, date: row.until, kind: "drawer", memo, ref: String(row.id) },
    [...difference, debitLine("31", taken), creditLine("11", taken)],
  );
}

export interface DamageRow {
  id: string;
  number: number;
  total_minor: number;
  created_at: string;
  status: string;
  voided_at: string | null;
}

/** An uncompensated damage and, when voided before `to`, its void. */
export function damageEntries(row: DamageRow, to: string | null): LedgerEntry[] {
  const out = [
    entry(
      {
        key: `damage:${row.id}`,
        date: row.created_at,
        kind: "damage",
        memo: `بضاعة تالفة ${row.number}`,
        ref: row.id,
      },
      [debitLine("54", row.total_minor), creditLine("31", row.total_minor)],
    ),
  ];
  if (row.status === "void" && row.voided_at && (to === null || row.voided_at < to))
    out.push(
      entry(
        {
          key: `damage_void:${row.id}`,
          date: row.voided_at,
          kind: "damage",
          memo: `إلغاء البضاعة التالفة ${row.number}`,
          ref: row.id,
        },
        [debitLine("31", row.total_minor), creditLine("54", row.total_minor)],
      ),
    );
  return out.filter((e): e is LedgerEntry => e !== null);
}

export interface ManualEntryRow {
  id: number;
  date: string;
  memo: string;
  reverses: number | null;
  reversed: boolean;
  created_by: string;
  lines: EntryLine[];
}

export function manualEntry(row: ManualEntryRow): LedgerEntry | null {
  return entry(
    {
      key: `manual:${row.id}`,
      date: row.date,
      kind: "manual",
      memo: row.memo,
      ref: String(row.id),
      manual: { id: row.id, reverses: row.reverses, reversed: row.reversed, by: row.created_by },
    },
    row.lines,
  );
}
