// The large shop of the benchmarks, written in bulk with SQL in the shapes the posting path
// writes: 50,000 products, 1,000,000 invoices over three years with their lines, stock movements
// and audit rows, credit sales with their debt rows, and payments: 20,000 debt rows in all.
import { copyFileSync, existsSync, mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const SHOP = {
  products: 50_000,
  invoices: 1_000_000,
  clients: 3_000,
  creditSales: 15_000,
  payments: 5_000,
  years: 3,
  ownerPin: "1234",
};
const FIRST_NUMBER = 1001;
const spanMs = (shop) => shop.years * 365 * 24 * 3600 * 1000;
/** One invoice every this many milliseconds, the same pace over the shop's years. */
const saleEveryMs = (shop) => Math.floor(spanMs(shop) / shop.invoices);
export const SALE_EVERY_MS = saleEveryMs(SHOP);

const numbers = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1)";
const iso = (expr) => `strftime('%Y-%m-%dT%H:%M:%fZ', (${expr}) / 1000.0, 'unixepoch')`;

export async function seedCatalogue(db, startMs, shop = SHOP) {
  await db.run(
    `${numbers} INSERT INTO products (id, code, name, category, unit, price_minor, cost_minor, qty_milli, min_qty_milli,
       track_stock, created_at, extra_json, archived)
     SELECT printf('P%05d', k), printf('629%010d', k), 'صنف رقم ' || k || ' من المخزن',
       'تصنيف ' || (k % 24), CASE k % 9 WHEN 0 THEN 'كيلو' WHEN 1 THEN 'علبة' ELSE 'قطعة' END,
       500 + (k % 400) * 250, 300 + (k % 400) * 150, 1000000 + (k % 97) * 1000, 5000, CASE WHEN k % 50 = 0 THEN 0 ELSE 1 END,
       ${iso("? + k * 1000")},
       CASE WHEN k % 10 = 0 THEN '{"dollar_price":' || (1 + k % 7) || ',"image_url":"https://example.com/p/' || k || '.png"}'
            WHEN k % 13 = 0 THEN '{"expiry_date":"2027-06-30"}' ELSE '{}' END,
       CASE WHEN k % 200 = 0 THEN 1 ELSE 0 END
     FROM n`,
    [shop.products, startMs],
  );
  await db.run(
    `${numbers} INSERT INTO clients (id, name, phone, created_at, extra_json)
     SELECT printf('CL%05d', k), 'زبون ' || k || ' الحي الشرقي', printf('09%08d', k), ${iso("? + k * 60000")},
       '{"type":"client","loyalty_points":' || (k % 40) || ',"visit_count":' || (k % 17) || ',"total_spent":' || (k * 35) || '}'
     FROM n`,
    [shop.clients, startMs],
  );
}

/**
 * `count` invoices numbered from `firstNumber`, one every `saleEveryMs` from `startMs`, each with
 * 1 to 5 lines, their movements and audit rows; every (invoices ÷ credit sales)th one on credit.
 */
export async function seedInvoices(db, { firstNumber, count, startMs, shop = SHOP }) {
  const creditEvery = Math.floor(shop.invoices / shop.creditSales);
  await db.run(
    `${numbers} INSERT INTO invoices (id, number, status, payment, client_id, sub_total_minor, discount_minor, vat_rate_pct,
       vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, notes, created_by, created_at, extra_json)
     SELECT 'INV-' || (?2 + k) || '-' || substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + (k * 7) % 36, 1)
         || substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + (k * 13) % 36, 1) || substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + k % 36, 1),
       ?2 + k, 'posted',
       CASE WHEN (?2 + k) % ?4 = 0 THEN 'debt' WHEN k % 7 = 0 THEN 'card' WHEN k % 11 = 0 THEN 'wallet' ELSE 'cash' END,
       CASE WHEN (?2 + k) % ?4 = 0 THEN printf('CL%05d', (?2 + k) % ${shop.clients}) END,
       0, 0, 0, 0, 0, 0, 0, 0, CASE WHEN k % 23 = 0 THEN 'بدون بصل' END, 'U-OWNER',
       ${iso("?3 + k * " + saleEveryMs(shop))},
       CASE WHEN k % 10 = 0 THEN '{"client_name":"زبون ' || (k % 5000) || '","client_phone":"09' || (k % 5000) || '"}' ELSE '{}' END
     FROM n`,
    [count, firstNumber, startMs, creditEvery],
  );
  const newRows = "(SELECT id, number, created_at FROM invoices WHERE number >= ?1 AND number < ?1 + ?2)";
  await db.run(
    `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit, modifiers_json, qty_milli,
       returned_qty_milli, unit_price_minor, unit_cost_minor)
     SELECT lower(hex(randomblob(16))), i.id, p.k, printf('P%05d', (i.number * 7 + p.k * 977) % ${shop.products}),
       'صنف رقم ' || ((i.number * 7 + p.k * 977) % ${shop.products}) || ' من المخزن',
       printf('629%010d', (i.number * 7 + p.k * 977) % ${shop.products}), 'قطعة', '[]', 1000 * (1 + p.k % 2), 0,
       500 + ((i.number * 7 + p.k * 977) % 400) * 250, 300 + ((i.number * 7 + p.k * 977) % 400) * 150
     FROM ${newRows} i JOIN (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) p
       ON p.k <= i.number % 5
     ORDER BY i.number, p.k`,
    [firstNumber, count],
  );
  // Totals as the posting path computes them from the lines (no discount, VAT or rounding here).
  await db.run(
    `UPDATE invoices SET sub_total_minor = t.sub, total_minor = t.sub, profit_minor = t.sub - t.cost
     FROM (SELECT invoice_id, SUM(qty_milli * unit_price_minor / 1000) AS sub, SUM(qty_milli * unit_cost_minor / 1000) AS cost
           FROM invoice_lines WHERE invoice_id IN (SELECT id FROM invoices WHERE number >= ?1 AND number < ?1 + ?2) GROUP BY invoice_id) t
     WHERE invoices.id = t.invoice_id`,
    [firstNumber, count],
  );
  await db.run(
    `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
     SELECT l.product_id, -l.qty_milli, 'sale', l.invoice_id, l.id, 'U-OWNER', i.created_at
     FROM ${newRows} i JOIN invoice_lines l ON l.invoice_id = i.id ORDER BY i.number, l.position`,
    [firstNumber, count],
  );
  await db.run(
    `INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at)
     SELECT i.client_id, 'debt', i.total_minor, i.id, 'فاتورة ' || i.number, 'U-OWNER', i.created_at
     FROM invoices i WHERE i.number >= ?1 AND i.number < ?1 + ?2 AND i.payment = 'debt' ORDER BY i.number`,
    [firstNumber, count],
  );
  await db.run(
    `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
     SELECT 'sale', 'invoice', id, 'U-OWNER',
       '{"number":' || number || ',"total_minor":' || total_minor || ',"payment":"' || payment || '"}', created_at
     FROM invoices WHERE number >= ?1 AND number < ?1 + ?2 ORDER BY number`,
    [firstNumber, count],
  );
  await db.run(
    "INSERT INTO counters (name, value) VALUES ('invoice', ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
    [firstNumber + count - 1],
  );
}

async function seedPayments(db, startMs, shop) {
  await db.run(
    `${numbers} INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at)
     SELECT printf('CL%05d', (k * 7) % ${shop.clients}), 'payment', -(1000 + (k % 50) * 500), NULL, 'دفعة نقدية', 'U-OWNER',
       ${iso("? + k * " + Math.floor(spanMs(shop) / shop.payments))}
     FROM n`,
    [shop.payments, startMs],
  );
}

/** The newest invoice's number and time, or null for an empty shop. */
async function newestInvoice(db) {
  const [row] = await db.all("SELECT number, created_at FROM invoices ORDER BY number DESC LIMIT 1");
  return row ? { number: row.number, ms: Date.parse(row.created_at) } : null;
}

/**
 * The shop's file in `cacheDir`, made once and kept. Sales keep coming at the same pace up to
 * the moment of the run, so "today" always holds a day's invoices.
 */
export async function ensureLargeShop({ cacheDir, startDriver, load, log, shop = SHOP, file = "large-shop.db" }) {
  mkdirSync(cacheDir, { recursive: true });
  const base = join(cacheDir, file);
  const { createDbHandle } = await load("/storage/dbHandle.ts");
  const { migrate } = await load("/storage/migrate.ts");
  const { createPlatform } = await load("/boot/platform.ts");
  const { createBackend } = await load("/backend/createBackend.ts");

  if (!existsSync(base)) {
    // A folder of this run's own: two benches started together each build, and the last rename wins.
    const building = join(cacheDir, `building-${process.pid}`);
    rmSync(building, { recursive: true, force: true });
    mkdirSync(building);
    log("generating the large shop (once; kept in the cache folder) ...");
    const started = Date.now();
    const driver = startDriver(building);
    try {
      const platform = await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });
      const backend = await createBackend(platform);
      const setup = await backend.invoke("auth.setup", { shop_name: "سوق الأمل الكبير", name: "سامر", pin: shop.ownerPin });
      if (!setup.ok) throw new Error(`setup: ${setup.message}`);
      // The seed writes past the backend from here on; its idle checkpoint would meet the open transaction.
      await backend.stopIdleUpkeep();
      await driver.invoke("db_close");
      await driver.invoke("db_open", { path: join(building, "dafrel.db") });
      const db = createDbHandle(driver.invoke);
      await migrate(db);
      const startMs = started - spanMs(shop);
      await db.run("PRAGMA cache_size = -1000000");
      await db.run("UPDATE users SET id = 'U-OWNER' WHERE role = 'owner'");
      await db.transaction(async () => {
        await seedCatalogue(db, startMs - 86_400_000, shop);
        await seedInvoices(db, { firstNumber: FIRST_NUMBER, count: shop.invoices, startMs, shop });
        await seedPayments(db, startMs, shop);
      });
      await db.all("PRAGMA wal_checkpoint(TRUNCATE)");
      await db.close();
    } finally {
      await driver.close();
    }
    renameSync(join(building, "dafrel.db"), base);
    rmSync(building, { recursive: true, force: true });
    log(`generated in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  }
  return base;
}

/** Brings the kept shop's sales up to now at the usual pace, then copies it into `dataDir`. */
export async function freshCopy({ base, dataDir, startDriver, load, shop = SHOP }) {
  const { createDbHandle } = await load("/storage/dbHandle.ts");
  const driver = startDriver(dataDir);
  try {
    await driver.invoke("db_open", { path: base });
    const db = createDbHandle(driver.invoke);
    const newest = await newestInvoice(db);
    const every = saleEveryMs(shop);
    const missing = Math.min(shop.invoices, Math.floor((Date.now() - newest.ms) / every));
    if (missing > 0) {
      await db.transaction(() => seedInvoices(db, { firstNumber: newest.number + 1, count: missing, startMs: newest.ms + every, shop }));
    }
    await db.all("PRAGMA wal_checkpoint(TRUNCATE)");
    await db.close();
  } finally {
    await driver.close();
  }
  mkdirSync(dataDir, { recursive: true });
  for (const suffix of ["", "-wal", "-shm"]) rmSync(join(dataDir, `dafrel.db${suffix}`), { force: true });
  copyFileSync(base, join(dataDir, "dafrel.db"));
  // A snapshot of this moment: the boot's backup is not due, as on a till that backed up lately.
  const backups = join(dataDir, "backups");
  rmSync(backups, { recursive: true, force: true });
  mkdirSync(backups);
  writeFileSync(join(backups, `dafrel-${new Date().toISOString().replace(/[:.]/g, "-")}.db`), "");
  return join(dataDir, "dafrel.db");
}

/** Statements run on the run's copy of the shop, then checkpointed into its file. */
async function editCopy({ dataDir, startDriver }, statements) {
  const driver = startDriver(dataDir);
  try {
    await driver.invoke("db_open", { path: join(dataDir, "dafrel.db") });
    for (const [sql, params = []] of statements) await driver.invoke("db_run", { sql, params });
    await driver.invoke("db_all", { sql: "PRAGMA wal_checkpoint(TRUNCATE)", params: [] });
    await driver.invoke("db_close");
  } finally {
    await driver.close();
  }
}

/**
 * Names as a supplier's file writes some of them, in the run's copy only: of the products, the
 * k-th with k % 4 = 0 gets «مُحَمَّص» (marks) before its name and k % 4 = 1 «أرزّ مصرى» (hamza,
 * shadda, alef maqsura); of the clients, k % 4 = 0 gets «أحمد» and k % 4 = 1 «مُصْطَفَى».
 */
export async function markNames({ dataDir, startDriver }) {
  await editCopy({ dataDir, startDriver }, [
    [
      `UPDATE products SET name = CASE CAST(substr(id, 2) AS INTEGER) % 4
              WHEN 0 THEN 'مُحَمَّص ' || name WHEN 1 THEN 'أرزّ مصرى ' || name ELSE name END`,
    ],
    [
      `UPDATE clients SET name = CASE CAST(substr(id, 3) AS INTEGER) % 4
              WHEN 0 THEN 'أحمد ' || name WHEN 1 THEN 'مُصْطَفَى ' || name ELSE name END`,
    ],
  ]);
}

/**
 * The business day's start in the run's copy only, as "HH:MM": opening and closing hours both
 * at it, a shop open round the clock, whose day starts at its opening.
 */
export async function setDayStart({ dataDir, startDriver }, time) {
  await editCopy({ dataDir, startDriver }, [
    [
      `INSERT INTO settings (key, value_json)
         VALUES ('shop', json_object('working_hours_start', ?, 'working_hours_end', ?))
         ON CONFLICT (key) DO UPDATE SET value_json = json_patch(value_json, excluded.value_json)`,
      [time, time],
    ],
  ]);
}

/**
 * Marked names typed as a cashier types them (loose: without marks, a plain alef, ي for ى) or as
 * they are stored (stored: what a search that does not fold needs to find the same rows).
 */
export const MARKED_QUERIES = {
  loose: { product: "محمص صنف رقم 4820", productWithHamza: "ارز مصري صنف رقم 4821", client: "احمد زبون 1236" },
  stored: { product: "مُحَمَّص صنف رقم 4820", productWithHamza: "أرزّ مصرى صنف رقم 4821", client: "أحمد زبون 1236" },
};
