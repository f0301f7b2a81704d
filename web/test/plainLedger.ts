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
  const linesOf = (id: string) => lines.filter((l) => l.invoice_id === id);
  const audit = (
    await all<any>(
      "SELECT * FROM audit_log WHERE entity = 'invoice' AND action IN ('sale','void','return','amend') ORDER BY id",
    )
  )
    .filter((a) => invoices.has(a.entity_id))
    .map((a) => ({ ...a, detail: JSON.parse(a.detail_json) }));
  // The old program's invoices; a revision made here carries their flag but is a sale made here.
  const imported = (i: any) => i.extra.imported === true && i.extra.amends === undefined;
  const returnsHere = (id: string) =>
    audit.filter((a) => a.entity_id === id && a.action === "return");
  // Goods as the invoice came into these books: all that a sale made here sold; of an imported
  // invoice, what was left of each line when imported (left now, plus what returns here took back).
  const startQty = (l: any) => {
    if (!imported(invoices.get(l.invoice_id))) return l.qty_milli;
    const back = returnsHere(l.invoice_id)
      .filter((a) => a.detail.line_id === l.id)
      .reduce((s, a) => s + a.detail.qty_milli, 0);
    return l.qty_milli - l.returned_qty_milli + back;
  };
  const left = new Map<string, number>(lines.map((l) => [l.id, startQty(l)]));
  const remainingCost = (id: string) =>
    linesOf(id).reduce((s, l) => s + amountMinor(left.get(l.id)!, l.unit_cost_minor), 0);
  // A credit sale without a customer on this device has no account of its own: earlier balances.
  const pay = (i: any) =>
    i.payment === "cash"
      ? "11"
      : i.payment === "debt"
        ? i.client_id === null
          ? "32"
          : `13:${i.client_id}`
        : "12";
  const out: PlainEntry[] = [];
  const push = (e: PlainEntry) => {
    // No negative amounts in the books: such a line stands on the other side.
    e.lines = e.lines
      .map((l) =>
        l.debit_minor < 0
          ? C(l.account, -l.debit_minor)
          : l.credit_minor < 0
            ? D(l.account, -l.credit_minor)
            : l,
      )
      .filter((l) => l.debit_minor !== 0 || l.credit_minor !== 0);
    if (e.lines.length > 0) out.push(e);
  };

  const timely = audit.filter((a) => before(a.created_at));
  const revisions = new Set(timely.filter((a) => a.action === "amend").map((a) => a.detail.new_id));
  for (const a of timely) {
    const inv = invoices.get(a.entity_id);
    const base = { date: a.created_at };
    if (a.action === "sale") {
      // An imported invoice's sale is its import, below.
      if (revisions.has(inv.id) || imported(inv)) continue;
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
  // An imported invoice is one sale at its own time, at its total and goods when imported,
  // whatever was done to it here since; one void in the old program never was a sale here.
  for (const inv of invoices.values()) {
    if (!imported(inv) || !before(inv.created_at)) continue;
    const changedHere = audit.some(
      (a) => a.entity_id === inv.id && (a.action === "void" || a.action === "amend"),
    );
    if (inv.status !== "posted" && !changedHere) continue;
    const total = returnsHere(inv.id).reduce((s, a) => s + a.detail.refund_minor, inv.total_minor);
    const c = linesOf(inv.id).reduce((s, l) => s + amountMinor(startQty(l), l.unit_cost_minor), 0);
    push({
      date: inv.created_at,
      key: `imported:${inv.id}`,
      kind: "imported",
      memo: `فاتورة ${inv.number} (من النسخة القديمة)`,
      lines: [
        D(inv.payment === "debt" ? "32" : pay(inv), total),
        C("41", total),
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
