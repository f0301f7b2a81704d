// The books of a shop over three years, written in bulk with SQL in the shapes the posting path
// writes: the large shop's catalogue and 1,000,000 invoices with their lines, stock movements and
// audit rows (largeShopSeed.mjs), sold by the owner and two cashiers, then returns, voids and
// amendments, hand-entered debt payments, expenses (some voided) and a drawer count every
// evening. Audit rows end up in the order of their times, as a till that wrote them one by one
// leaves them. The reports and ledger benchmarks import it.
import { copyFileSync, existsSync, mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { SALE_EVERY_MS, SHOP, seedCatalogue, seedInvoices } from "./largeShopSeed.mjs";

export const BOOKS = {
  ...SHOP,
  /** Every invoice whose number is this modulo … is changed so. */
  returnEvery: 97,
  voidEvery: 211,
  amendEvery: 307,
  paymentsPerDay: 6,
  dailyExpenses: 2,
  voidedExpenseEvery: 50,
  /** The drawer is counted every evening at this UTC hour. */
  countHourUtc: 20,
  floatLeftMinor: 50_000,
};
export const FIRST_NUMBER = 1001;
const DAY_MS = 86_400_000;

const numbers = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1)";
const iso = (expr) => `strftime('%Y-%m-%dT%H:%M:%fZ', (${expr}) / 1000.0, 'unixepoch')`;
const later = (column, modifier) => `strftime('%Y-%m-%dT%H:%M:%fZ', ${column}, '${modifier}')`;

async function seedStaff(db) {
  await db.run(
    `INSERT INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES
     ('U-C1', 'ريم', 'cashier', 'salt', 'hash', 1, '2020-01-01T00:00:00.000Z'),
     ('U-C2', 'باسل', 'cashier', 'salt', 'hash', 1, '2020-01-01T00:00:00.000Z')`,
  );
  await db.run(
    "UPDATE invoices SET created_by = CASE number % 3 WHEN 0 THEN 'U-OWNER' WHEN 1 THEN 'U-C1' ELSE 'U-C2' END",
  );
  await db.run(
    `UPDATE audit_log SET user_id = (SELECT created_by FROM invoices WHERE invoices.id = audit_log.entity_id)
     WHERE action = 'sale'`,
  );
}

/** The first line of some cash and card invoices of two lines or more comes back two hours later. */
async function seedReturns(db) {
  const picked = `SELECT id FROM invoices WHERE number % ${BOOKS.returnEvery} = 5 AND number % 5 >= 1
    AND payment <> 'debt' AND status = 'posted'`;
  await db.run(
    `CREATE TEMP TABLE returned AS
     SELECT i.id AS invoice_id, i.created_by, ${later("i.created_at", "+2 hours")} AS at, l.id AS line_id,
       l.product_id, l.qty_milli, l.qty_milli * l.unit_price_minor / 1000 AS refund,
       l.qty_milli * (l.unit_price_minor - l.unit_cost_minor) / 1000 AS profit
     FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id AND l.position = 0 WHERE i.id IN (${picked})`,
  );
  await db.run(
    `UPDATE invoice_lines SET returned_qty_milli = qty_milli WHERE id IN (SELECT line_id FROM temp.returned)`,
  );
  await db.run(
    `UPDATE invoices SET sub_total_minor = sub_total_minor - r.refund, total_minor = total_minor - r.refund,
       profit_minor = profit_minor - r.profit
     FROM temp.returned r WHERE invoices.id = r.invoice_id`,
  );
  await db.run(
    `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
     SELECT product_id, qty_milli, 'return', invoice_id, line_id, created_by, at FROM temp.returned ORDER BY at`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'return', 'invoice', invoice_id, created_by,
       json_object('line_id', line_id, 'qty_milli', qty_milli, 'refund_minor', refund, 'reason', 'مرتجع'), at
     FROM temp.returned ORDER BY at`,
  );
}

/** Some invoices are voided by the owner half an hour after the sale; credit ones are reversed. */
async function seedVoids(db) {
  await db.run(
    `CREATE TEMP TABLE voided AS SELECT id, client_id, payment, total_minor, number,
       ${later("created_at", "+30 minutes")} AS at
     FROM invoices WHERE number % ${BOOKS.voidEvery} = 7 AND status = 'posted'`,
  );
  await db.run(
    `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
     SELECT l.product_id, l.qty_milli - l.returned_qty_milli, 'void', v.id, l.id, 'U-OWNER', v.at
     FROM temp.voided v JOIN invoice_lines l ON l.invoice_id = v.id
     WHERE l.qty_milli > l.returned_qty_milli ORDER BY v.at, l.position`,
  );
  await db.run(
    `INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at)
     SELECT client_id, 'reversal', -total_minor, id, 'إلغاء فاتورة ' || number || ': خطأ في الإدخال', 'U-OWNER', at
     FROM temp.voided WHERE payment = 'debt' AND total_minor > 0 ORDER BY at`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'void', 'invoice', id, 'U-OWNER', json_object('reason', 'خطأ في الإدخال', 'total_minor', total_minor), at
     FROM temp.voided ORDER BY at`,
  );
  await db.run(
    `UPDATE invoices SET status = 'void', voided_at = v.at, voided_by = 'U-OWNER', void_reason = 'خطأ في الإدخال'
     FROM temp.voided v WHERE invoices.id = v.id`,
  );
}

/** Some cash and card invoices are amended an hour later: the last line goes, as a new revision. */
async function seedAmendments(db) {
  const [{ top }] = await db.all("SELECT MAX(number) AS top FROM invoices");
  await db.run(
    `CREATE TEMP TABLE amended AS
     SELECT id, id || '-2' AS new_id, number, ? + ROW_NUMBER() OVER (ORDER BY number) AS new_number, payment,
       total_minor AS old_total, created_at, ${later("created_at", "+1 hour")} AS at, number % 5 AS last_position
     FROM invoices WHERE number % ${BOOKS.amendEvery} = 11 AND number % 5 >= 1 AND status = 'posted'
       AND payment <> 'debt' AND number % ${BOOKS.returnEvery} <> 5`,
    [top],
  );
  await db.run(
    `INSERT INTO invoices (id, number, status, payment, client_id, sub_total_minor, discount_minor, vat_rate_pct,
       vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, notes, created_by, created_at, extra_json)
     SELECT a.new_id, a.new_number, 'posted', a.payment, NULL, 0, 0, 0, 0, 0, 0, 0, 0, NULL, 'U-OWNER', a.created_at,
       json_object('amends', a.id, 'amends_number', a.number, 'amend_root', a.id, 'revision', 2, 'amended_at', a.at)
     FROM temp.amended a ORDER BY a.at`,
  );
  await db.run(
    `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit, modifiers_json, qty_milli,
       returned_qty_milli, unit_price_minor, unit_cost_minor)
     SELECT lower(hex(randomblob(16))), a.new_id, l.position, l.product_id, l.name, l.code, l.unit, l.modifiers_json,
       l.qty_milli, 0, l.unit_price_minor, l.unit_cost_minor
     FROM temp.amended a JOIN invoice_lines l ON l.invoice_id = a.id AND l.position < a.last_position
     ORDER BY a.at, l.position`,
  );
  await db.run(
    `UPDATE invoices SET sub_total_minor = t.sub, total_minor = t.sub, profit_minor = t.sub - t.cost
     FROM (SELECT l.invoice_id, SUM(l.qty_milli * l.unit_price_minor / 1000) AS sub,
             SUM(l.qty_milli * l.unit_cost_minor / 1000) AS cost
           FROM temp.amended a JOIN invoice_lines l ON l.invoice_id = a.new_id GROUP BY l.invoice_id) t
     WHERE invoices.id = t.invoice_id`,
  );
  await db.run(
    `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
     SELECT l.product_id, CASE WHEN l.invoice_id = a.id THEN l.qty_milli ELSE -l.qty_milli END,
       CASE WHEN l.invoice_id = a.id THEN 'void' ELSE 'sale' END, l.invoice_id, l.id, 'U-OWNER', a.at
     FROM temp.amended a JOIN invoice_lines l ON l.invoice_id IN (a.id, a.new_id)
     ORDER BY a.at, l.invoice_id = a.new_id, l.position`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT action, 'invoice', entity_id, 'U-OWNER', detail, at FROM (
       SELECT 0 AS step, a.at, a.new_id AS entity_id, 'sale' AS action,
         json_object('number', a.new_number, 'total_minor', r.total_minor, 'payment', a.payment) AS detail
       FROM temp.amended a JOIN invoices r ON r.id = a.new_id
       UNION ALL
       SELECT 1, a.at, a.id, 'amend',
         json_object('new_id', a.new_id, 'old_total_minor', a.old_total, 'new_total_minor', r.total_minor, 'reason', 'تعديل الطلب')
       FROM temp.amended a JOIN invoices r ON r.id = a.new_id)
     ORDER BY at, step`,
  );
  await db.run(
    `UPDATE invoices SET status = 'void', voided_at = a.at, voided_by = 'U-OWNER', void_reason = 'تعديل الطلب',
       extra_json = json_set(invoices.extra_json, '$.amended_by', a.new_id, '$.amended_at', a.at)
     FROM temp.amended a WHERE invoices.id = a.id`,
  );
  await db.run("UPDATE counters SET value = (SELECT MAX(number) FROM invoices) WHERE name = 'invoice'");
}

async function seedPayments(db, startMs, days) {
  const count = days * BOOKS.paymentsPerDay;
  const every = Math.floor(DAY_MS / BOOKS.paymentsPerDay);
  await db.run(
    `CREATE TEMP TABLE paid AS ${numbers}
     SELECT printf('CL%05d', (k * 7) % ${BOOKS.clients}) AS client_id, 1000 + (k % 50) * 500 AS amount,
       ${iso(`? + k * ${every} + 3600000`)} AS at FROM n`,
    [count, startMs],
  );
  await db.run(
    `INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at)
     SELECT client_id, 'payment', -amount, NULL, 'دفعة نقدية', 'U-OWNER', at FROM temp.paid ORDER BY at`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'payment', 'client', client_id, 'U-OWNER', json_object('amount_minor', amount), at FROM temp.paid ORDER BY at`,
  );
}

async function seedExpenses(db, startMs, days) {
  const titles = `CASE k % 4 WHEN 0 THEN 'أجور توصيل' WHEN 1 THEN 'مشتريات صغيرة' WHEN 2 THEN 'ضيافة' ELSE 'صيانة' END`;
  const categories = `CASE k % 4 WHEN 0 THEN 'توصيل' WHEN 1 THEN 'مشتريات' WHEN 2 THEN '  ' ELSE NULL END`;
  await db.run(
    `CREATE TEMP TABLE spent AS ${numbers}
     SELECT printf('EXD%07d', k) AS id, ${titles} AS title, 2000 + (k % 30) * 500 AS amount, ${categories} AS category,
       '{"recurrence":"daily"}' AS extra, ${iso(`? + k * ${Math.floor(DAY_MS / BOOKS.dailyExpenses)} + 7200000`)} AS at
     FROM n
     UNION ALL
     SELECT printf('EXM%07d', k), CASE k % 3 WHEN 0 THEN 'إيجار المحل' WHEN 1 THEN 'رواتب' ELSE 'كهرباء' END,
       CASE k % 3 WHEN 0 THEN 5000000 WHEN 1 THEN 9000000 ELSE 450000 END,
       CASE k % 3 WHEN 0 THEN 'إيجار' WHEN 1 THEN 'رواتب' ELSE 'كهرباء' END, '{"recurrence":"monthly"}',
       ${iso(`? + (k / 3) * ${30 * DAY_MS} + 36000000`)}
     FROM n WHERE k < ?`,
    [days * BOOKS.dailyExpenses, startMs, startMs, Math.floor(days / 30) * 3],
  );
  await db.run(
    `INSERT INTO expenses (id, title, amount_minor, category, extra_json, created_by, created_at, voided_at)
     SELECT id, title, amount, category, extra, 'U-OWNER', at,
       CASE WHEN rowid % ${BOOKS.voidedExpenseEvery} = 0 THEN ${later("at", "+1 day")} END
     FROM temp.spent ORDER BY at`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'expense_create', 'expense', id, 'U-OWNER', json_object('amount_minor', amount_minor), created_at FROM expenses
     UNION ALL
     SELECT 'expense_void', 'expense', id, 'U-OWNER', '{}', voided_at FROM expenses WHERE voided_at IS NOT NULL`,
  );
}

/**
 * A count of the main till every evening: the day's cash sales as expected, a small shortfall now
 * and then, and the float left for the next day.
 */
async function seedDrawerCounts(db, startMs, endMs) {
  const firstCount = Math.ceil((startMs - BOOKS.countHourUtc * 3_600_000) / DAY_MS) * DAY_MS + BOOKS.countHourUtc * 3_600_000;
  const count = Math.floor((endMs - firstCount) / DAY_MS) + 1;
  await db.run(
    `CREATE TEMP TABLE counted AS ${numbers}
     SELECT k, ${iso(`? + k * ${DAY_MS}`)} AS until, ${iso(`? + (k - 1) * ${DAY_MS}`)} AS since FROM n`,
    [count, firstCount, firstCount],
  );
  await db.run(
    `INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor, expected_minor,
       counted_minor, float_left_minor, note, created_by, created_at, device_no)
     SELECT CASE c.k % 2 WHEN 0 THEN 'U-C1' ELSE 'U-C2' END, c.since, c.until,
       CASE WHEN c.k = 0 THEN 0 ELSE ${BOOKS.floatLeftMinor} END, s.cash, 0,
       s.cash + CASE WHEN c.k = 0 THEN 0 ELSE ${BOOKS.floatLeftMinor} END,
       MAX(s.cash + CASE WHEN c.k = 0 THEN 0 ELSE ${BOOKS.floatLeftMinor} END - (c.k % 7) * 100, ${BOOKS.floatLeftMinor}),
       ${BOOKS.floatLeftMinor}, CASE WHEN c.k % 7 = 3 THEN 'فرق بسيط' END, 'U-OWNER', c.until, 0
     FROM temp.counted c JOIN (
       SELECT c2.k, COALESCE((SELECT SUM(total_minor) FROM invoices
         WHERE created_at > c2.since AND created_at <= c2.until AND payment = 'cash' AND status = 'posted'), 0) AS cash
       FROM temp.counted c2) s ON s.k = c.k
     ORDER BY c.k`,
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'drawer_count', 'user', holder_id, created_by,
       json_object('amount_minor', counted_minor, 'expected_minor', expected_minor,
         'difference_minor', counted_minor - expected_minor, 'float_left_minor', float_left_minor,
         'reason', CASE WHEN counted_minor = expected_minor THEN 'مطابق'
                        WHEN counted_minor < expected_minor THEN 'عجز ' || ((expected_minor - counted_minor) / 100)
                        ELSE 'زيادة ' || ((counted_minor - expected_minor) / 100) END,
         'count_id', id), created_at
     FROM drawer_counts ORDER BY id`,
  );
}

/** Audit rows in the order of their times, as a till that wrote them one by one leaves them. */
async function sortAuditLog(db) {
  await db.run(
    `CREATE TEMP TABLE sorted AS SELECT action, entity, entity_id, user_id, detail_json, created_at
     FROM audit_log ORDER BY created_at, id`,
  );
  await db.run("DELETE FROM audit_log");
  await db.run("DELETE FROM sqlite_sequence WHERE name = 'audit_log'");
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT action, entity, entity_id, user_id, detail_json, created_at FROM temp.sorted ORDER BY rowid`,
  );
  await db.run("DROP TABLE temp.sorted");
}

/**
 * Writes the books up to `endMs` into a migrated database whose owner is 'U-OWNER', at the large
 * shop's pace: its million invoices make three years. The caller holds the transaction.
 */
export async function seedBooks(db, { endMs, invoices = BOOKS.invoices, log = () => {} }) {
  const startMs = endMs - SALE_EVERY_MS * invoices;
  const days = Math.max(1, Math.floor((endMs - startMs) / DAY_MS));
  const step = async (label, work) => {
    const started = Date.now();
    await work();
    log(`  ${label}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  };
  // The generator rewrites the audit rows it wrote; the append-only triggers stand aside meanwhile.
  const triggers = await db.all("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'audit_log'");
  for (const trigger of triggers) await db.run(`DROP TRIGGER ${trigger.name}`);
  await step("catalogue", () => seedCatalogue(db, startMs - DAY_MS));
  await step("sales", () => seedInvoices(db, { firstNumber: FIRST_NUMBER, count: invoices, startMs }));
  await step("sellers", () => seedStaff(db));
  await step("returns", () => seedReturns(db));
  await step("voids", () => seedVoids(db));
  await step("amendments", () => seedAmendments(db));
  await step("debt payments", () => seedPayments(db, startMs, days));
  await step("expenses", () => seedExpenses(db, startMs, days));
  await step("drawer counts", () => seedDrawerCounts(db, startMs, endMs));
  await step("audit order", () => sortAuditLog(db));
  for (const trigger of triggers) await db.run(trigger.sql);
}

/** The books shop's file in `cacheDir`, made once and kept; its sales end when it was made. */
export async function ensureBooksShop({ cacheDir, startDriver, load, log, invoices = BOOKS.invoices }) {
  mkdirSync(cacheDir, { recursive: true });
  const base = join(cacheDir, invoices === BOOKS.invoices ? "books-shop.db" : `books-shop-${invoices}.db`);
  if (existsSync(base)) return base;
  const { createDbHandle } = await load("/storage/dbHandle.ts");
  const { migrate } = await load("/storage/migrate.ts");
  const { createPlatform } = await load("/boot/platform.ts");
  const { createBackend } = await load("/backend/createBackend.ts");
  const building = join(cacheDir, "books-building");
  rmSync(building, { recursive: true, force: true });
  mkdirSync(building);
  log("generating three years of books (once; kept in the cache folder) ...");
  const started = Date.now();
  const driver = startDriver(building);
  try {
    const platform = await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });
    const backend = await createBackend(platform);
    const setup = await backend.invoke("auth.setup", { shop_name: "سوق الأمل الكبير", name: "سامر", pin: BOOKS.ownerPin });
    if (!setup.ok) throw new Error(`setup: ${setup.message}`);
    // Closed as the program closes, so that its idle upkeep stays off the file being written.
    await backend.shutdown();
    await driver.invoke("db_open", { path: join(building, "dafrel.db") });
    const db = createDbHandle(driver.invoke);
    await migrate(db);
    await db.run("PRAGMA cache_size = -1000000");
    await db.run("UPDATE users SET id = 'U-OWNER' WHERE role = 'owner'");
    await db.transaction(() => seedBooks(db, { endMs: started, invoices, log }));
    await db.all("PRAGMA wal_checkpoint(TRUNCATE)");
    await db.close();
  } finally {
    await driver.close();
  }
  renameSync(join(building, "dafrel.db"), base);
  rmSync(building, { recursive: true, force: true });
  log(`generated in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  return base;
}

/**
 * A fresh copy of the books shop in `<cacheDir>/<name>` (a snapshot of this moment beside it, so
 * the boot's backup is not due), changed first by `prepare(invoke)` on a connection of its own
 * when given, and a backend over it with the owner signed in. The caller closes `driver`.
 */
export async function openBooksCopy({ base, cacheDir, name, startDriver, load, prepare, options = {} }) {
  const dataDir = join(cacheDir, name);
  const path = join(dataDir, "dafrel.db");
  rmSync(dataDir, { recursive: true, force: true });
  mkdirSync(join(dataDir, "backups"), { recursive: true });
  copyFileSync(base, path);
  writeFileSync(join(dataDir, "backups", `dafrel-${new Date().toISOString().replace(/[:.]/g, "-")}.db`), "");
  if (prepare) {
    const prep = startDriver(dataDir);
    try {
      await prep.invoke("db_open", { path });
      await prepare(prep.invoke);
      await prep.invoke("db_close");
    } finally {
      await prep.close();
    }
  }
  const { createPlatform } = await load("/boot/platform.ts");
  const { createBackend } = await load("/backend/createBackend.ts");
  const driver = startDriver(dataDir);
  try {
    const platform = await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });
    const backend = await createBackend(platform, options);
    const call = async (op, payload = {}) => {
      const result = await backend.invoke(op, payload);
      if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
      return result.data;
    };
    const [owner] = (await call("auth.status")).users;
    await call("auth.login", { user_id: owner.id, pin: BOOKS.ownerPin });
    return { dataDir, driver, call, db: (action, payload = {}) => call("db", { action, payload }) };
  } catch (error) {
    await driver.close();
    throw error;
  }
}
