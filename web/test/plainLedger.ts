// The journal derived the long way, as the books' rules state it: every invoice, line, audit row
// and record read whole and walked in memory. Tests hold the kept totals against it.
import { expenseAccountKey } from "../domain/ledger/chart";
import { amountMinor } from "../domain/money";
import type { DbHandle } from "../storage/dbHandle.types";

export interface PlainLine {
  account: string;
  debit_minor: number;
  credit_minor: number;
}
export interface PlainEntry {
  key: string;
  date: string;
  kind: string;
  memo: string;
  lines: PlainLine[];
}

const D = (account: string, n: number): PlainLine => ({ account, debit_minor: n, credit_minor: 0 });
const C = (account: string, n: number): PlainLine => ({ account, debit_minor: 0, credit_minor: n });

export async function plainJournal(db: DbHandle, to: string | null): Promise<PlainEntry[]> {
  const before = (t: string | null) => to === null || (t !== null && t < to);
  const all = <T>(sql: string) => db.all(sql) as Promise<T[]>;
  const invoices = new Map(
    (await all<any>("SELECT * FROM invoices")).map((i) => [
      i.id,
      { ...i, extra: JSON.parse(i.extra_json) },
    ]),
  );
  const lines = await all<any>("SELECT * FROM invoice_lines ORDER BY position");
  const left = new Map<string, number>(lines.map((l) => [l.id, l.qty_milli]));
  const linesOf = (id: string) => lines.filter((l) => l.invoice_id === id);
  const remainingCost = (id: string) =>
    linesOf(id).reduce((s, l) => s + amountMinor(left.get(l.id)!, l.unit_cost_minor), 0);
  const pay = (i: any) =>
    i.payment === "cash" ? "11" : i.payment === "debt" ? `13:${i.client_id}` : "12";
  const out: PlainEntry[] = [];
  const push = (e: PlainEntry) => {
    e.lines = e.lines.filter((l) => l.debit_minor !== 0 || l.credit_minor !== 0);
    if (e.lines.length > 0) out.push(e);
  };

  const audit = (
    await all<any>(
      "SELECT * FROM audit_log WHERE entity = 'invoice' AND action IN ('sale','void','return','amend') ORDER BY id",
    )
  )
    .filter((a) => before(a.created_at))
    .filter((a) => invoices.has(a.entity_id) && invoices.get(a.entity_id).extra.imported !== true)
    .map((a) => ({ ...a, detail: JSON.parse(a.detail_json) }));
  const revisions = new Set(audit.filter((a) => a.action === "amend").map((a) => a.detail.new_id));
  for (const a of audit) {
    const inv = invoices.get(a.entity_id);
    const base = { date: a.created_at };
    if (a.action === "sale") {
      if (revisions.has(inv.id)) continue;
      const c = remainingCost(inv.id);
      push({
        ...base,
        key: `sale:${inv.id}`,
        kind: "sale",
        memo: `فاتورة ${inv.number}`,
        lines: [
          D(pay(inv), a.detail.total_minor),
          C("41", a.detail.total_minor),
          D("51", c),
          C("31", c),
        ],
      });
    } else if (a.action === "return") {
      const b = remainingCost(inv.id);
      left.set(
        a.detail.line_id,
        Math.max(0, (left.get(a.detail.line_id) ?? 0) - a.detail.qty_milli),
      );
      const c = b - remainingCost(inv.id);
      const r = a.detail.refund_minor;
      push({
        ...base,
        key: `return:${a.id}`,
        kind: "return",
        memo: `ترجيع من فاتورة ${inv.number}`,
        lines: [D("42", r), C(pay(inv), r), D("31", c), C("51", c)],
      });
    } else {
      const c = remainingCost(inv.id);
      for (const l of linesOf(inv.id)) left.set(l.id, 0);
      const t = a.action === "void" ? a.detail.total_minor : a.detail.old_total_minor;
      push({
        ...base,
        key: `${a.action}:${inv.id}`,
        kind: a.action,
        memo: `${a.action === "void" ? "إلغاء" : "تعديل"} فاتورة ${inv.number}`,
        lines: [D("41", t), C(pay(inv), t), D("31", c), C("51", c)],
      });
      const next = a.action === "amend" ? invoices.get(a.detail.new_id) : undefined;
      if (next) {
        const full = linesOf(next.id).reduce(
          (s, l) => s + amountMinor(l.qty_milli, l.unit_cost_minor),
          0,
        );
        const n = a.detail.new_total_minor;
        push({
          ...base,
          key: `sale:${next.id}`,
          kind: "sale",
          memo: `فاتورة ${next.number} (تعديل للفاتورة ${inv.number})`,
          lines: [D(pay(next), n), C("41", n), D("51", full), C("31", full)],
        });
      }
    }
  }
  for (const inv of invoices.values()) {
    if (inv.extra.imported !== true || inv.status !== "posted" || !before(inv.created_at)) continue;
    const c = inv.total_minor - inv.vat_minor - inv.profit_minor;
    push({
      date: inv.created_at,
      key: `imported:${inv.id}`,
      kind: "imported",
      memo: `فاتورة ${inv.number} (من النسخة القديمة)`,
      lines: [
        D(inv.payment === "debt" ? "32" : pay(inv), inv.total_minor),
        C("41", inv.total_minor),
        D("51", c),
        C("31", c),
      ],
    });
  }
  for (const d of await all<any>("SELECT * FROM debt_txns WHERE invoice_id IS NULL ORDER BY id")) {
    if (!before(d.created_at)) continue;
    const a = Math.abs(d.amount_minor);
    const note = (d.note ?? "").trim();
    const client = `13:${d.client_id}`;
    if (d.amount_minor > 0)
      push({
        date: d.created_at,
        key: `debt:${d.id}`,
        kind: "debt",
        memo: note || "دين",
        lines: [D(client, a), C("32", a)],
      });
    else if (note === "رصيد له من البرنامج السابق")
      push({
        date: d.created_at,
        key: `opening:${d.id}`,
        kind: "opening",
        memo: note,
        lines: [D("32", a), C(client, a)],
      });
    else
      push({
        date: d.created_at,
        key: `payment:${d.id}`,
        kind: "payment",
        memo: note ? `دفعة — ${note}` : "دفعة",
        lines: [D("11", a), C(client, a)],
      });
  }
  for (const e of await all<any>(
    "SELECT * FROM expenses WHERE voided_at IS NULL ORDER BY created_at, id",
  )) {
    if (before(e.created_at))
      push({
        date: e.created_at,
        key: `expense:${e.id}`,
        kind: "expense",
        memo: e.title,
        lines: [D(expenseAccountKey(e.category), e.amount_minor), C("31", e.amount_minor)],
      });
  }
  for (const k of await all<any>("SELECT * FROM drawer_counts ORDER BY id")) {
    if (!before(k.until)) continue;
    const d = k.counted_minor - k.expected_minor;
    const taken = k.counted_minor - k.float_left_minor;
    push({
      date: k.until,
      key: `drawer:${k.id}`,
      kind: "drawer",
      memo: d < 0 ? "عدّ الصندوق: عجز" : d > 0 ? "عدّ الصندوق: زيادة" : "عدّ الصندوق",
      lines: [
        ...(d < 0 ? [D("53", -d), C("11", -d)] : [D("11", d), C("43", d)]),
        D("31", taken),
        C("11", taken),
      ],
    });
  }
  for (const m of await all<any>(
    "SELECT * FROM damages WHERE compensated = 0 ORDER BY created_at, number",
  )) {
    if (!before(m.created_at)) continue;
    push({
      date: m.created_at,
      key: `damage:${m.id}`,
      kind: "damage",
      memo: `بضاعة تالفة ${m.number}`,
      lines: [D("54", m.total_minor), C("31", m.total_minor)],
    });
    if (m.status === "void" && m.voided_at && before(m.voided_at))
      push({
        date: m.voided_at,
        key: `damage_void:${m.id}`,
        kind: "damage",
        memo: `إلغاء البضاعة التالفة ${m.number}`,
        lines: [D("31", m.total_minor), C("54", m.total_minor)],
      });
  }
  const jl = await all<any>("SELECT * FROM journal_lines ORDER BY id");
  for (const j of await all<any>("SELECT * FROM journal_entries ORDER BY id")) {
    if (before(j.date))
      push({
        date: j.date,
        key: `manual:${j.id}`,
        kind: "manual",
        memo: j.memo,
        lines: jl
          .filter((l) => l.entry_id === j.id)
          .map((l) => ({
            account: l.account,
            debit_minor: l.debit_minor,
            credit_minor: l.credit_minor,
          })),
      });
  }
  return out
    .map((e, i) => [e, i] as const)
    .sort(([a, i], [b, j]) => (a.date < b.date ? -1 : a.date > b.date ? 1 : i - j))
    .map(([e]) => e);
}
