import { closeSync, openSync, readSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import { inflateRawSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { SCHEMA_VERSION } from "../../storage/migrate";
import { salePayload } from "../../test/postingFixture";
import { startHostDriver } from "../../test/hostDriver";
import { newFolder, signInOwner, startOn } from "../testing/interruptedShop";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { REPORT_CODE_PREFIX } from "./reportCode";

const HOUR = 3_600_000;

function decode(code: string): string {
  expect(code.startsWith(REPORT_CODE_PREFIX)).toBe(true);
  const bytes = Buffer.from(code.slice(REPORT_CODE_PREFIX.length), "base64url");
  return inflateRawSync(bytes).toString("utf8");
}

const report = async (test: TestBackend) => (await test.call("support.report", {})).report;

const writeConfig = (test: TestBackend, config: Record<string, unknown>) =>
  writeFileSync(join(test.driver.dataDir, "device-config.json"), JSON.stringify(config));

const setShop = (test: TestBackend, shop: Record<string, unknown>) =>
  test.query("UPDATE settings SET value_json = ? WHERE key = 'shop'", [JSON.stringify(shop)]);

describe("support.report", () => {
  it("answers the report, its code and the message, the code decoding to the report's JSON", async () => {
    const test = await startSetUpBackend();
    const answer = await test.call("support.report", {});
    const json = decode(answer.code);
    expect(json).toBe(JSON.stringify(answer.report));
    expect(Object.keys(JSON.parse(json))).toEqual([
      "v",
      "at",
      "app",
      "platform",
      "shop",
      "db",
      "backup",
      "disk",
      "printer",
      "errors",
    ]);
    expect(answer.report).toEqual({
      v: 1,
      at: new Date(test.clock.now).toISOString(),
      app: test.platform.appVersion,
      platform: "linux",
      shop: { name: "بقالة الأمل", kind: "shop", tables: 0, lan: false, kitchen: false },
      db: {
        schema: SCHEMA_VERSION,
        ok: true,
        products: 0,
        invoices: 0,
        invoices_today: 0,
        clients: 0,
        users: 1,
      },
      backup: {
        age_h: null,
        external: false,
        external_age_h: null,
        external_error: null,
        exported_age_h: null,
        age_unknown: false,
        external_age_unknown: false,
        error: null,
      },
      disk: null,
      printer: { mode: "none", paper: 80 },
      errors: [],
    });
    expect(answer.message).toBe(
      [
        "مرحبًا، عندي مشكلة في Dafrel:",
        "(اكتب المشكلة هنا)",
        "",
        `بقالة الأمل (محل) · Dafrel ${test.platform.appVersion} · linux`,
        "آخر نسخة احتياطية: لا شيء",
        "",
        "تقرير الجهاز (لا تعدّله):",
        answer.code,
      ].join("\n"),
    );
  });

  it("refuses a caller who is not signed in", async () => {
    const test = await startSetUpBackend();
    await test.call("auth.logout", {});
    await expect(test.invoke("support.report", {})).resolves.toMatchObject({
      ok: false,
      code: "NOT_SIGNED_IN",
      message: "سجّل الدخول أولًا",
    });
  });

  it("reads the shop's kind and switches, with an unnamed shop as Dafrel and a wordy table count as 0", async () => {
    const test = await startSetUpBackend();
    await setShop(test, {
      name: "",
      business_type: "restaurant",
      table_count: "abc",
      lan_enabled: false,
      kitchen_screen: true,
    });
    const answer = await test.call("support.report", {});
    expect(answer.report.shop).toEqual({
      name: "Dafrel",
      kind: "restaurant",
      tables: 0,
      lan: false,
      kitchen: true,
    });
    expect(answer.message.split("\n")[3]).toMatch(/^Dafrel \(مطعم\) · Dafrel /);
    await setShop(test, { name: "مطعم الشام", business_type: "restaurant", table_count: 12 });
    expect((await report(test)).shop.tables).toBe(12);
  });

  it("counts records without carrying any name or price of products, clients or sales", async () => {
    const test = await startSetUpBackend();
    const dayAgo = new Date(test.clock.now - 25 * HOUR).toISOString();
    const now = new Date(test.clock.now).toISOString();
    await test.query(
      `INSERT INTO products (id, name, price_minor, cost_minor, created_at, archived) VALUES
         ('P1', 'زعتر بلدي فاخر', 987654, 765432, ?1, 0),
         ('P2', 'صابون غار قديم', 123456, 111111, ?1, 1)`,
      [now],
    );
    await test.query(
      "INSERT INTO clients (id, name, phone, created_at) VALUES ('C1', 'أبو خليل الحلبي', '0999111222', ?)",
      [now],
    );
    await test.call("db", {
      action: "completeSaleFast",
      payload: salePayload("SALE-1", [
        { product_id: "P1", name: "زعتر بلدي فاخر", qty: 1, price: 9876.54 },
      ]),
    });
    // An older sale, outside the last 24 hours.
    await test.query("UPDATE invoices SET created_at = ?", [dayAgo]);
    await test.call("db", {
      action: "completeSaleFast",
      payload: salePayload("SALE-2", [
        { product_id: null, name: "خدمة توصيل مميزة", qty: 1, price: 4321 },
      ]),
    });

    const answer = await test.call("support.report", {});
    expect(answer.report.db).toMatchObject({
      products: 1,
      invoices: 2,
      invoices_today: 1,
      clients: 1,
      users: 1,
    });
    const everything = answer.message + decode(answer.code);
    for (const secret of [
      "زعتر",
      "صابون",
      "أبو خليل",
      "0999111222",
      "خدمة توصيل",
      "9876",
      "987654",
      "765432",
      "4321",
    ]) {
      expect(everything).not.toContain(secret);
    }
  });

  it("reports backup ages in hours with one decimal, and the external folder's age", async () => {
    const test = await startSetUpBackend();
    await test.call("backupNow", {});
    test.clock.now += 47.6 * HOUR;
    let answer = await test.call("support.report", {});
    expect(answer.report.backup).toEqual({
      age_h: 47.6,
      external: false,
      external_age_h: null,
      external_error: null,
      exported_age_h: null,
      age_unknown: false,
      external_age_unknown: false,
      error: null,
    });
    expect(answer.message).toContain("آخر نسخة احتياطية: قبل 48 ساعة\n");

    const stick = newFolder("dafrel-stick-");
    // The folder picker is the platform's; the stored folder is what the report reads.
    writeConfig(test, { external_backup_dir: stick });
    await test.call("backupNow", {});
    test.clock.now += 0.5 * HOUR;
    answer = await test.call("support.report", {});
    expect(answer.report.backup).toMatchObject({ age_h: 0.5, external: true, external_age_h: 0.5 });
    expect(answer.message).toContain("آخر نسخة احتياطية: الآن · على الفلاشة: الآن\n");
  });

  it("carries the recorded errors and counts them in the message", async () => {
    const test = await startSetUpBackend();
    const errors = [
      { at: "2026-03-01T08:00:00.000Z", op: "print.test", message: "تعذّرت الطباعة" },
      { at: "2026-03-01T08:30:00.000Z", op: "backupNow", message: "disk full" },
    ];
    writeConfig(test, { recent_errors: errors, printer: { mode: "network", paper: 58 } });
    const answer = await test.call("support.report", {});
    expect(answer.report.errors).toEqual(errors);
    expect(answer.report.printer).toEqual({ mode: "network", paper: 58 });
    expect(answer.message).toContain("\nأخطاء غير متوقعة: 2\n");
  });
});

describe("support.report on a main till", () => {
  const addDevice = (
    test: TestBackend,
    id: string,
    role: string,
    queued: number,
    revoked = false,
  ) =>
    test.query(
      "INSERT INTO lan_devices (id, name, role, token_hash, created_at, revoked_at, device_no, queued) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      [
        id,
        id,
        role,
        "hash-" + id,
        "2026-03-01T08:00:00.000Z",
        revoked ? "2026-03-01T08:10:00.000Z" : null,
        role === "cashier" ? 1 : null,
        queued,
      ],
    );

  it("has no link section with the shop network off and no paired tills", async () => {
    const test = await startSetUpBackend();
    await addDevice(test, "W1", "waiter", 0);
    await addDevice(test, "T0", "cashier", 9, true);
    expect(await report(test)).not.toHaveProperty("link");
  });

  it("counts unrevoked tills, their queues and at most 20 recent refusals", async () => {
    const test = await startSetUpBackend();
    await addDevice(test, "T1", "cashier", 3);
    await addDevice(test, "T2", "cashier", 4);
    await addDevice(test, "T0", "cashier", 9, true);
    for (let i = 0; i < 25; i++) {
      await test.query(
        "INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at) VALUES ('sync_reject', 'invoice', ?, 'U', '{}', ?)",
        ["I" + i, "2026-03-01T08:00:00.000Z"],
      );
    }
    const answer = await report(test);
    expect(answer.link).toEqual({ role: "main", devices: 2, queued: 7, rejected: 20 });
    expect(Object.keys(answer).slice(-2)).toEqual(["link", "errors"]);
  });

  it("names the paired-device rows the shop network cannot read", async () => {
    const test = await startSetUpBackend();
    await addDevice(test, "T1", "cashier", 0);
    // The id column lets NULL in; a restored hand-made copy may hold such a till.
    await test.query(
      "INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no) VALUES (NULL, 'بلا رقم', 'cashier', 'h-null', '2026-03-01T08:00:00.000Z', 3)",
    );
    await addDevice(test, "W1", "waiter", 0);
    expect((await report(test)).link).toEqual({
      role: "main",
      devices: 2,
      queued: 0,
      rejected: 0,
      unreadable_devices: [2],
    });
  });

  it("reports the shop network alone as a main till without tills", async () => {
    const test = await startSetUpBackend();
    await setShop(test, { name: "بقالة الأمل", lan_enabled: true });
    expect((await report(test)).link).toEqual({ role: "main", devices: 0, queued: 0, rejected: 0 });
  });
});

/** Writes garbage over the type byte of a b-tree page, so quick_check finds it. */
function damagePage(file: string, page: number) {
  const fd = openSync(file, "r+");
  try {
    const header = Buffer.alloc(100);
    readSync(fd, header, 0, 100, 0);
    const raw = header.readUInt16BE(16);
    const pageSize = raw === 1 ? 65536 : raw;
    writeSync(fd, Buffer.from([0x33, 0x33, 0x33, 0x33]), 0, 4, (page - 1) * pageSize);
  } finally {
    closeSync(fd);
  }
}

describe("support.report on a damaged database", () => {
  it("reports ok false and the quick check's first message, cut to 200 characters", async () => {
    const dataDir = newFolder();
    const setUp = await startSetUpBackend({}, { driver: startHostDriver({ dataDir }) });
    await setUp.query("CREATE TABLE filler (id INTEGER PRIMARY KEY, body TEXT)");
    await setUp.query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO filler SELECT i, printf('%0200d', i) FROM n",
    );
    const [{ rootpage }] = await setUp.query<{ rootpage: number }>(
      "SELECT rootpage FROM sqlite_master WHERE name = 'filler'",
    );
    await setUp.backend.shutdown();
    await setUp.driver.close();
    damagePage(join(dataDir, "dafrel.db"), rootpage);

    const test = await startOn(dataDir);
    await signInOwner(test);
    const [first] = await test.query<Record<string, string>>("PRAGMA quick_check");
    const text = String(Object.values(first)[0]);
    // The first row lists every page the damage left unreachable: far more than is kept.
    expect(text.length).toBeGreaterThan(200);
    const db = (await report(test)).db;
    expect(db.ok).toBe(false);
    expect(db.check).toHaveLength(200);
    expect(db.check).toBe(text.slice(0, 200));
  });
});
