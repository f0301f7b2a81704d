/** The ledger's reads: the chart, and the records that are not folded, read or summed per request. */
import {
  buildChart,
  clientAccountKey,
  expenseAccountKey,
  expenseCategoryName,
  type LedgerAccount,
} from "../../domain/ledger/chart";
import {
  damageEntries,
  debtEntry,
  drawerEntry,
  expenseEntry,
  manualEntry,
  OPENING_CREDIT_NOTE,
  type DamageRow,
  type DebtRow,
  type DrawerRow,
  type EntryLine,
  type ExpenseRow,
  type LedgerEntry,
} from "../../domain/ledger/entries";
import { addToTotals, type AccountTotals } from "../../domain/ledger/statements";
import type { DbHandle } from "../../storage/dbHandle.types";

// The white space String.prototype.trim removes, so SQL groups as the derivation trims.
const JS_SPACE =
  "char(9, 10, 11, 12, 13, 32, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288, 65279)";
const trimmed = (column: string) => `trim(${column}, ${JS_SPACE})`;

export async function loadChart(db: DbHandle): Promise<LedgerAccount[]> {
  const clients = await db.all<{ id: string; name: string }>(
    "SELECT id, name FROM clients ORDER BY created_at, rowid",
  );
  const categories = await db.all<{ category: string; first: string }>(
    `SELECT ${trimmed("COALESCE(category, '')")} AS category, MIN(created_at) AS first FROM expenses GROUP BY 1`,
  );
  const byName = new Map<string, string>();
  for (const row of categories) {
    const name = expenseCategoryName(row.category);
    const seen = byName.get(name);
    if (seen === undefined || row.first < seen) byName.set(name, row.first);
  }
  const ordered = [...byName.entries()]
    .sort(([a, x], [b, y]) => (x < y ? -1 : x > y ? 1 : a < b ? -1 : a > b ? 1 : 0))
    .map(([name]) => name);
  const owned = await db.all<{ code: string; name: string; parent: string }>(
    "SELECT code, name, parent FROM accounts WHERE archived = 0 ORDER BY created_at, code",
  );
  return buildChart({ clients, categories: ordered, owned });
}

/** [lo, to) on a text time column; either side open when null. */
const inRange = (column: string) =>
  `(?1 IS NULL OR ${column} >= ?1) AND (?2 IS NULL OR ${column} < ?2)`;

/** Entries of debts, expenses, drawer counts, damages and manual entries dated in [lo, to). */
export async function smallSourceEntries(
  db: DbHandle,
  lo: string | null,
  to: string | null,
): Promise<LedgerEntry[]> {
  const out: Array<LedgerEntry | null> = [];
  const debts = await db.all<DebtRow & { [column: string]: unknown }>(
    `SELECT id, client_id, amount_minor, note, created_at FROM debt_txns
     WHERE invoice_id IS NULL AND ${inRange("created_at")} ORDER BY id`,
    [lo, to],
  );
  out.push(...debts.map(debtEntry));
  const expenses = await db.all<ExpenseRow & { [column: string]: unknown }>(
    `SELECT id, title, amount_minor, category, created_at FROM expenses
     WHERE voided_at IS NULL AND ${inRange("created_at")} ORDER BY created_at, id`,
    [lo, to],
  );
  out.push(...expenses.map(expenseEntry));
  const counts = await db.all<DrawerRow & { [column: string]: unknown }>(
    `SELECT id, until, expected_minor, counted_minor, float_left_minor FROM drawer_counts
     WHERE ${inRange("until")} ORDER BY id`,
    [lo, to],
  );
  out.push(...counts.map(drawerEntry));
  const damages = await db.all<DamageRow & { [column: string]: unknown }>(
    `SELECT id, number, total_minor, created_at, status, voided_at FROM damages
     WHERE compensated = 0 AND (?2 IS NULL OR created_at < ?2)
       AND (?1 IS NULL OR created_at >= ?1 OR voided_at >= ?1)
     ORDER BY created_at, number`,
    [lo, to],
  );
  for (const row of damages)
    out.push(...damageEntries(row, to).filter((e) => lo === null || e.date >= lo));
  const manual = await db.all<{
    id: number;
    date: string;
    memo: string;
    reverses: number | null;
    created_by: string;
    reversed: number;
    lines_json: string;
  }>(
    `SELECT e.id, e.date, e.memo, e.reverses, e.created_by,
       EXISTS (SELECT 1 FROM journal_entries r WHERE r.reverses = e.id) AS reversed,
       (SELECT json_group_array(json_object('account', l.account, 'debit_minor', l.debit_minor, 'credit_minor', l.credit_minor))
          FROM (SELECT * FROM journal_lines WHERE entry_id = e.id ORDER BY id) l) AS lines_json
     FROM journal_entries e WHERE ${inRange("e.date")} ORDER BY e.id`,
    [lo, to],
  );
  out.push(
    ...manual.map((row) =>
      manualEntry({
        ...row,
        reversed: Boolean(row.reversed),
        lines: JSON.parse(row.lines_json) as EntryLine[],
      }),
    ),
  );
  return out.filter((e): e is LedgerEntry => e !== null);
}

/** How many small-source entries lie in [lo, to): those whose lines are not all 0. */
export async function smallSourceCount(
  db: DbHandle,
  lo: string | null,
  to: string | null,
): Promise<number> {
  const row = await db.all<{ n: number }>(
    `SELECT (SELECT COUNT(*) FROM debt_txns WHERE invoice_id IS NULL AND amount_minor <> 0 AND ${inRange("created_at")})
       + (SELECT COUNT(*) FROM expenses WHERE voided_at IS NULL AND amount_minor <> 0 AND ${inRange("created_at")})
       + (SELECT COUNT(*) FROM drawer_counts WHERE (counted_minor <> expected_minor OR counted_minor <> float_left_minor)
            AND ${inRange("until")})
       + (SELECT COUNT(*) FROM damages WHERE compensated = 0 AND total_minor <> 0 AND ${inRange("created_at")})
       + (SELECT COUNT(*) FROM damages WHERE compensated = 0 AND total_minor <> 0 AND status = 'void'
            AND voided_at IS NOT NULL AND (?2 IS NULL OR created_at < ?2) AND ${inRange("voided_at")})
       + (SELECT COUNT(*) FROM journal_entries e WHERE ${inRange("e.date")}
            AND EXISTS (SELECT 1 FROM journal_lines l WHERE l.entry_id = e.id)) AS n`,
    [lo, to],
  );
  return row[0]?.n ?? 0;
}

interface SumRow {
  [column: string]: unknown;
  account: string;
  category: string | null;
  before: number;
  debit: number;
  credit: number;
}

// Each small source's lines summed per account and side of `from` (?1), up to `to` (?2).
const BEFORE = (column: string) => `(?1 IS NOT NULL AND ${column} < ?1)`;
const UPTO = (column: string) => `(?2 IS NULL OR ${column} < ?2)`;
const DEBT_KIND = `CASE WHEN amount_minor > 0 THEN 'debt' WHEN ${trimmed("COALESCE(note, '')")} = ?3 THEN 'opening' ELSE 'payment' END`;

/** `clients` false leaves the clients' own accounts out, for a caller that shows none of them. */
export async function smallSourceSums(
  db: DbHandle,
  from: string | null,
  to: string | null,
  clients = true,
): Promise<AccountTotals> {
  const totals: AccountTotals = new Map();
  const add = (rows: SumRow[]) => {
    for (const row of rows) {
      const account = row.category !== null ? expenseAccountKey(row.category) : row.account;
      addToTotals(totals, account, row.before ? "opening" : "movement", row.debit, row.credit);
    }
  };
  // Summed per kind (and client, when asked) in SQL; each sum becomes its two lines here, as
  // debtEntry books it. Without clients a null stands for the client's side, which is skipped.
  const client = clients ? "client_id" : "NULL";
  const debts = await db.all<{ kind: string; client_id: string | null; before: number; a: number }>(
    `SELECT ${DEBT_KIND} AS kind, ${client} AS client_id, ${BEFORE("created_at")} AS before,
       SUM(ABS(amount_minor)) AS a
     FROM debt_txns WHERE invoice_id IS NULL AND ${UPTO("created_at")} GROUP BY kind, ${client}, before`,
    [from, to, OPENING_CREDIT_NOTE],
  );
  for (const { kind, client_id, before, a } of debts) {
    const side = client_id === null ? null : clientAccountKey(client_id);
    const [debit, credit] =
      kind === "debt" ? [side, "32"] : kind === "opening" ? ["32", side] : ["11", side];
    const part = before ? "opening" : "movement";
    if (debit !== null) addToTotals(totals, debit, part, a, 0);
    if (credit !== null) addToTotals(totals, credit, part, 0, a);
  }
  add(
    await db.all<SumRow>(
      `SELECT '52' AS account, ${trimmed("COALESCE(category, '')")} AS category, ${BEFORE("created_at")} AS before,
              SUM(amount_minor) AS debit, 0 AS credit
       FROM expenses WHERE voided_at IS NULL AND ${UPTO("created_at")} GROUP BY 2, 3
       UNION ALL
       SELECT '31', NULL, ${BEFORE("created_at")}, 0, SUM(amount_minor)
       FROM expenses WHERE voided_at IS NULL AND ${UPTO("created_at")} GROUP BY 3`,
      [from, to],
    ),
  );
  add(
    await db.all<SumRow>(
      `WITH c AS (SELECT counted_minor - expected_minor AS d, counted_minor - float_left_minor AS taken,
                         ${BEFORE("until")} AS before FROM drawer_counts WHERE ${UPTO("until")})
       SELECT '53' AS account, NULL AS category, before, SUM(CASE WHEN d < 0 THEN -d ELSE 0 END) AS debit, 0 AS credit FROM c GROUP BY before
       UNION ALL SELECT '43', NULL, before, 0, SUM(CASE WHEN d > 0 THEN d ELSE 0 END) FROM c GROUP BY before
       UNION ALL SELECT '31', NULL, before, SUM(taken), 0 FROM c GROUP BY before
       UNION ALL SELECT '11', NULL, before, SUM(CASE WHEN d > 0 THEN d ELSE 0 END),
                        SUM(CASE WHEN d < 0 THEN -d ELSE 0 END) + SUM(taken) FROM c GROUP BY before`,
      [from, to],
    ),
  );
  add(
    await db.all<SumRow>(
      `WITH k AS (SELECT total_minor, ${BEFORE("created_at")} AS before FROM damages
                  WHERE compensated = 0 AND ${UPTO("created_at")}),
            v AS (SELECT total_minor, ${BEFORE("voided_at")} AS before FROM damages
                  WHERE compensated = 0 AND status = 'void' AND voided_at IS NOT NULL
                    AND ${UPTO("created_at")} AND ${UPTO("voided_at")})
       SELECT '54' AS account, NULL AS category, before, SUM(total_minor) AS debit, 0 AS credit FROM k GROUP BY before
       UNION ALL SELECT '31', NULL, before, 0, SUM(total_minor) FROM k GROUP BY before
       UNION ALL SELECT '31', NULL, before, SUM(total_minor), 0 FROM v GROUP BY before
       UNION ALL SELECT '54', NULL, before, 0, SUM(total_minor) FROM v GROUP BY before`,
      [from, to],
    ),
  );
  add(
    await db.all<SumRow>(
      `SELECT l.account, NULL AS category, ${BEFORE("e.date")} AS before, SUM(l.debit_minor) AS debit, SUM(l.credit_minor) AS credit
       FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id
       WHERE ${UPTO("e.date")} GROUP BY l.account, 3`,
      [from, to],
    ),
  );
  return totals;
}
