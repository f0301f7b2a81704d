import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { salePayload, type CartLineInput } from "../../test/postingFixture";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTill, sendTillMessage, type TillLink } from "../testing/testTill";
import { eventually } from "../../test/eventually";

type Shop = TestBackend & { ownerId: string };
let shop: Shop;
let till: TillLink;
const TILL_NUMBERS = 2 * 10_000_000 + 1001;
let nextNumber = TILL_NUMBERS;

const post = async (path: string, token: string, body: string) => {
  const result = await shop.invoke("lan.request", { method: "POST", path, token, body });
  if (!result.ok) return { status: 500, json: { code: result.code, message: result.message } };
  return result.data as { status: number; json: unknown };
};
const send = (message: Record<string, unknown>, nonce?: string) =>
  sendTillMessage(
    (token, body) => post("/lan/api/cashier", token, body),
    till,
    message,
    shop.clock.now,
    nonce,
  );
const sql = (text: string, params: unknown[] = []) =>
  shop.driver.invoke("db_run", { sql: text, params });

const cola: CartLineInput = { product_id: "P-COLA", name: "كولا", qty: 2, price: 50 };
const gone: CartLineInput = { product_id: "P-GONE", name: "صنف محذوف", qty: 1, price: 30 };

function saleOp(id: string, items: CartLineInput[], invoice: Record<string, unknown> = {}) {
  const created_at = "2026-03-01T08:30:00.000Z";
  const number = nextNumber++;
  return {
    number,
    id,
    action: "completeSaleFast",
    payload: salePayload(id, items, { number, created_at, total: 100, ...invoice }),
    user_id: shop.ownerId,
    created_at,
  };
}

const push = async (...ops: unknown[]) => (await send({ op: "push", ops })).answer.results;
const invoicesOf = (id: string) =>
  shop.query<{ number: number; created_at: string }>(
    "SELECT number, created_at FROM invoices WHERE id = ?",
    [id],
  );

beforeAll(async () => {
  shop = await startSetUpBackend({}, { forWholeFile: true });
  await shop.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  await sql(
    `INSERT INTO products (id, name, price_minor, cost_minor, qty_milli, track_stock, created_at, extra_json, archived)
     VALUES ('P-COLA', 'كولا', 5000, 3000, 50000, 1, '2026-01-01T00:00:00.000Z', '{}', 0)`,
  );
  const { code } = await shop.call("lan.pairStart", { role: "cashier" });
  till = await pairTestTill(
    async (body) => post("/lan/api/cashier/pair", "", JSON.stringify(body)),
    code,
  );
});

describe("a till's ping", () => {
  it("stores the pending count and version only when they change, and notes the till seen at most every 30 s", async () => {
    const seenAt = async () =>
      (
        await shop.query<{ last_seen_at: string; queued: number; app_version: string }>(
          "SELECT last_seen_at, queued, app_version FROM lan_devices WHERE id = ?",
          [till.device_id],
        )
      )[0];
    const start = new Date(shop.clock.now).toISOString();
    const reply = await send({ op: "ping", queued: 3, version: "1.2.3-".repeat(5), protocol: 1 });
    expect(reply).toEqual({
      status: 200,
      changed: false,
      answer: {
        protocol: 1,
        now: shop.clock.now,
        name: "بقالة الأمل",
        shop_id: till.shop_id,
        held: 0,
        nonce: expect.any(String),
      },
    });
    expect(await seenAt()).toEqual({
      last_seen_at: start,
      queued: 3,
      app_version: "1.2.3-".repeat(5).slice(0, 20),
    });
    shop.clock.now += 30_000;
    await send({ op: "ping", queued: "many", version: "2" });
    expect(await seenAt()).toEqual({ last_seen_at: start, queued: 0, app_version: "2" });
    shop.clock.now += 1;
    await send({ op: "ping", queued: -4, version: "2" });
    expect(await seenAt()).toMatchObject({ last_seen_at: new Date(shop.clock.now).toISOString() });
  });
});

describe("every answer carries the message's nonce inside the box", () => {
  it.each([
    ["ping", { op: "ping", queued: 0, version: "1", protocol: 1 }],
    ["pull", { op: "pull", have: "" }],
    ["order_no", { op: "order_no", at: "2026-03-01T09:00:00.000Z" }],
    ["push", { op: "push", ops: [] }],
    ["db", { op: "db", action: "getShop", user_id: "", payload: {} }],
    ["an unknown op", { op: "sync" }],
  ])("%s", async (_name, message) => {
    const { answer } = await send(message, `n-Zx81-${_name}`);
    expect(answer.nonce).toBe(`n-Zx81-${_name}`);
  });
});

describe("pushed sales", () => {
  it("books a line whose product the main till lacks as a free line and posts all three sales with the till's number and time", async () => {
    const ops = [
      saleOp("INV-T1", [cola]),
      saleOp("INV-T2", [gone, cola]),
      saleOp("INV-T3", [cola]),
    ];
    const reply = await send({ op: "push", ops });
    expect(reply.changed).toBe(true);
    expect(reply.answer.results).toEqual(ops.map((op) => ({ id: op.id, ok: true })));
    expect(await invoicesOf("INV-T2")).toEqual([
      { number: ops[1].number, created_at: "2026-03-01T08:30:00.000Z" },
    ]);
    const lines = await shop.query(
      "SELECT product_id, name FROM invoice_lines WHERE invoice_id = 'INV-T2' ORDER BY name",
    );
    expect(lines).toEqual([
      { product_id: null, name: "صنف محذوف" },
      { product_id: "P-COLA", name: "كولا" },
    ]);
  });

  it("accepts the same sale twice and posts it once", async () => {
    const op = saleOp("INV-T4", [cola]);
    const counts = () =>
      shop.query(
        `SELECT (SELECT COUNT(*) FROM invoices WHERE id = 'INV-T4') AS invoices,
           (SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = 'INV-T4') AS lines,
           (SELECT COUNT(*) FROM stock_movements WHERE invoice_id = 'INV-T4') AS moves,
           (SELECT COUNT(*) FROM audit_log WHERE entity_id = 'INV-T4') AS audit`,
      );
    expect(await push(op)).toEqual([{ id: "INV-T4", ok: true }]);
    const once = await counts();
    expect(await push(op)).toEqual([{ id: "INV-T4", ok: true }]);
    expect(await counts()).toEqual(once);
    expect(once[0]).toEqual({ invoices: 1, lines: 1, moves: 1, audit: 1 });
  });

  it("rejects a sale the main till refuses with its audit row and still posts the next one", async () => {
    const bad = saleOp("INV-T5", [cola], { payment: "bitcoin", total: 100 });
    const good = saleOp("INV-T6", [cola]);
    const refusal = { code: "INVALID_PAYMENT", message: "طريقة الدفع غير مدعومة في نسخة الجهاز" };
    expect(await push(bad, good)).toEqual([
      { id: "INV-T5", ok: false, ...refusal },
      { id: "INV-T6", ok: true },
    ]);
    expect(await invoicesOf("INV-T5")).toEqual([]);
    const audit = await shop.query<{ entity: string; entity_id: string; user_id: string }>(
      "SELECT entity, entity_id, user_id FROM audit_log WHERE action = 'sync_reject'",
    );
    expect(audit).toEqual([
      { entity: "lan_device", entity_id: till.device_id, user_id: shop.ownerId },
    ]);
    const { rejected } = await shop.call("lan.cashiers", {});
    expect(rejected).toEqual([
      {
        op_id: "INV-T5",
        ...refusal,
        device_no: 2,
        total: 100,
        at: "2026-03-01T08:30:00.000Z",
        reported_at: new Date(shop.clock.now).toISOString(),
      },
    ]);
    expect(await push({ id: "X", action: "deleteProduct", payload: {} })).toEqual([
      { id: "X", ok: false, code: "UNKNOWN_OP", message: "عملية غير معروفة" },
    ]);
  });

  it("stops the batch at a sale that fails for any other reason, leaves it and the rest unanswered and records the failure", async () => {
    await sql(
      `CREATE TRIGGER disk_full BEFORE INSERT ON invoices WHEN NEW.id = 'INV-T8'
       BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END`,
    );
    const ops = [saleOp("INV-T7", [cola]), saleOp("INV-T8", [cola]), saleOp("INV-T9", [cola])];
    const rejectsBefore = (await shop.call("lan.cashiers", {})).rejected.length;
    const reply = await send({ op: "push", ops });
    expect(reply.answer.results).toEqual([{ id: "INV-T7", ok: true }]);
    expect(await invoicesOf("INV-T8")).toEqual([]);
    expect(await invoicesOf("INV-T9")).toEqual([]);
    expect((await shop.call("lan.cashiers", {})).rejected).toHaveLength(rejectsBefore);
    const config = () =>
      JSON.parse(readFileSync(join(shop.driver.dataDir, "device-config.json"), "utf8"));
    await eventually(() =>
      expect(config().recent_errors).toContainEqual(
        expect.objectContaining({ op: "lan.push", message: expect.stringMatching(/disk is full/) }),
      ),
    );

    await sql("DROP TRIGGER disk_full");
    expect(await push(...ops.slice(1))).toEqual([
      { id: "INV-T8", ok: true },
      { id: "INV-T9", ok: true },
    ]);
  });
});

describe("the main till's own sales while a push is booked", () => {
  it("go in between the pushed sales of a batch of 50, each behind one pushed sale at most", async () => {
    const ops = Array.from({ length: 50 }, (_, k) => saleOp(`INV-DRAIN-${k}`, [cola]));
    let pushAnswered = false;
    const pushing = send({ op: "push", ops }).then((reply) => {
      pushAnswered = true;
      return reply;
    });
    // The cashier rings sale after sale, each the moment the one before is answered.
    const own: string[] = [];
    while (!pushAnswered && own.length < 200) {
      const id = `INV-OWN-${own.length}`;
      const sold = await shop.invoke("db", {
        action: "completeSaleFast",
        payload: salePayload(id, [cola]),
      });
      expect(sold).toMatchObject({ ok: true });
      own.push(id);
    }
    const reply = await pushing;
    expect(reply.answer.results).toEqual(ops.map((op) => ({ id: op.id, ok: true })));

    const ahead = await shop.query<{ n: number }>(
      `SELECT (SELECT COUNT(*) FROM invoices d WHERE d.id LIKE 'INV-DRAIN-%' AND d.rowid < o.rowid)
         AS n FROM invoices o WHERE o.id LIKE 'INV-OWN-%' ORDER BY o.rowid`,
    );
    const counts = ahead.map((row) => row.n);
    expect(counts).toHaveLength(own.length);
    // Answered mid-batch, not before it began nor after it ended.
    expect(counts.some((n) => n > 0 && n < ops.length)).toBe(true);
    counts.slice(1).forEach((n, k) => expect(n - counts[k]).toBeLessThanOrEqual(1));
  });
});

describe("a pushed sale is checked as offline work of this till", () => {
  const NOT_OURS = { code: "NOT_TILL_NUMBER", message: "رقم الفاتورة ليس من أرقام هذا الجهاز" };
  const UNKNOWN_SELLER = {
    code: "USER_NOT_FOUND",
    message: "باعها مستخدم لا يعرفه الجهاز الرئيسي",
  };
  const longAgo = "2001-05-01T10:00:00.000Z";
  let laterTill: TillLink;

  beforeAll(async () => {
    await sql(
      "INSERT OR IGNORE INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES ('U-GONE', 'قديم', 'cashier', 's', 'h', 0, '2026-01-01T00:00:00.000Z')",
    );
    const { code } = await shop.call("lan.pairStart", { role: "cashier" });
    laterTill = await pairTestTill(
      async (body) => post("/lan/api/cashier/pair", "", JSON.stringify(body)),
      code,
    );
  });

  const sale = (id: string, user_id: string, number: unknown, created_at = longAgo) => ({
    id,
    action: "completeSaleFast",
    payload: salePayload(id, [cola], { number, created_at, total: 100 }),
    user_id,
    created_at,
  });

  // prettier-ignore
  it.each([
    ["a seller the shop never had, an old date and no number", "INV-C1", "NOBODY", undefined, UNKNOWN_SELLER],
    ["a seller the shop never had", "INV-C2", "NOBODY", TILL_NUMBERS + 500, UNKNOWN_SELLER],
    ["no number", "INV-C3", "owner", undefined, NOT_OURS],
    ["the main till's own number", "INV-C4", "owner", 1001, NOT_OURS],
    ["a number of a till paired later", "INV-C5", "owner", 3 * 10_000_000 + 1001, NOT_OURS],
    ["a number before the till's first", "INV-C6", "owner", 2 * 10_000_000 + 1000, NOT_OURS],
  ])("refuses %s, stores nothing and records the refusal", async (_name, id, who, number, refusal) => {
    const user_id = who === "owner" ? shop.ownerId : who;
    expect(await push(sale(id, user_id, number))).toEqual([{ id, ok: false, ...refusal }]);
    expect(await invoicesOf(id)).toEqual([]);
    expect((await shop.call("lan.cashiers", {})).rejected[0]).toMatchObject({ op_id: id, ...refusal });
  });

  it("keeps a cashier deactivated since and the sale's old date", async () => {
    const number = TILL_NUMBERS + 600;
    expect(await push(sale("INV-C7", "U-GONE", number))).toEqual([{ id: "INV-C7", ok: true }]);
    expect(
      await shop.query("SELECT number, created_at, created_by FROM invoices WHERE id = 'INV-C7'"),
    ).toEqual([{ number, created_at: longAgo, created_by: "U-GONE" }]);
  });

  // A main till restored from a copy older than the cashier: the till sends them as it keeps them.
  it("books a sale by a cashier it does not know, making them known as a cashier once, never as owner", async () => {
    const seller = {
      name: "  سامر  ",
      role: "owner",
      pin_salt: "salt-S",
      pin_hash: "hash-S",
      active: 1,
      created_at: "2026-02-01T08:00:00.000Z",
    };
    const first = { ...sale("INV-C11", "U-NEW", TILL_NUMBERS + 800), seller };
    const second = { ...sale("INV-C12", "U-NEW", TILL_NUMBERS + 801), seller };
    expect(await push(first, second)).toEqual([
      { id: "INV-C11", ok: true },
      { id: "INV-C12", ok: true },
    ]);
    expect(
      await shop.query(
        "SELECT name, role, pin_salt, pin_hash, active, created_at FROM users WHERE id = 'U-NEW'",
      ),
    ).toEqual([{ ...seller, name: "سامر", role: "cashier" }]);
    expect(await invoicesOf("INV-C12")).toHaveLength(1);
    const { sellers_added } = await shop.call("lan.cashiers", {});
    expect(sellers_added).toEqual([
      expect.objectContaining({ user_id: "U-NEW", name: "سامر", device_no: 2 }),
    ]);
    // Without a PIN to sign in with, the cashier is not made up: the sale is refused.
    const bare = { ...sale("INV-C13", "U-BARE", TILL_NUMBERS + 802), seller: { name: "بلا رمز" } };
    expect(await push(bare)).toEqual([{ id: "INV-C13", ok: false, ...UNKNOWN_SELLER }]);
  });

  it("takes from a till linked again the numbers of its earlier link, never of a later one", async () => {
    expect(laterTill.device_no).toBe(3);
    const fromLater = (message: Record<string, unknown>) =>
      sendTillMessage(
        (token, body) => post("/lan/api/cashier", token, body),
        laterTill,
        message,
        shop.clock.now,
      );
    const earlier = sale("INV-C8", shop.ownerId, TILL_NUMBERS + 700);
    const own = sale("INV-C9", shop.ownerId, 3 * 10_000_000 + 1001);
    const results = (await fromLater({ op: "push", ops: [earlier, own] })).answer.results;
    expect(results).toEqual([
      { id: "INV-C8", ok: true },
      { id: "INV-C9", ok: true },
    ]);
    expect(await push(sale("INV-C10", shop.ownerId, 3 * 10_000_000 + 1002))).toEqual([
      { id: "INV-C10", ok: false, ...NOT_OURS },
    ]);
  });
});

describe("a pull", () => {
  it("answers the same revision while the data stay, and a new one with the mirror after a change", async () => {
    const first = (await send({ op: "pull", have: "" })).answer;
    expect(first.rev).toMatch(/^[0-9a-f]{64}$/);
    const mirror = first.mirror as Record<string, Record<string, unknown>[]>;
    expect(Object.keys(mirror)).toEqual(["products", "clients", "users", "shop", "offers"]);
    // Users come in id order, and an earlier case adds one: the owner is found by its id.
    expect(mirror.users.find((user) => user.id === shop.ownerId)).toEqual({
      id: shop.ownerId,
      name: "سامر",
      role: "owner",
      pin_salt: expect.any(String),
      pin_hash: expect.any(String),
      active: 1,
      created_at: expect.any(String),
    });
    expect((await send({ op: "pull", have: first.rev })).answer).toEqual({
      same: true,
      rev: first.rev,
      nonce: expect.any(String),
    });

    await sql(
      "INSERT INTO clients (id, name, phone, created_at, extra_json, archived) VALUES ('C1', 'منى', NULL, '2026-01-01T00:00:00.000Z', '{}', 0)",
    );
    await sql(
      `INSERT INTO debt_txns (client_id, type, amount_minor, created_by, created_at) VALUES
         ('C1', 'debt', 9000, 'x', '2026-01-02T00:00:00.000Z'),
         ('C1', 'payment', -2500, 'x', '2026-01-03T00:00:00.000Z')`,
    );
    const next = (await send({ op: "pull", have: first.rev })).answer;
    expect(next.rev).not.toBe(first.rev);
    expect((next.mirror as typeof mirror).clients).toContainEqual(
      expect.objectContaining({ id: "C1", balance_minor: 6500 }),
    );
  });
});

describe("order numbers and actions for a till", () => {
  it("gives the main till's daily order numbers in one sequence", async () => {
    const at = "2026-03-05T12:00:00.000Z";
    const first = (await send({ op: "order_no", at })).answer.order_no as number;
    expect((await send({ op: "order_no", at })).answer.order_no).toBe(first + 1);
  });

  it("numbers on its own day an order a till asks with a clock a day or years off", async () => {
    const now = shop.clock.now;
    const ask = async (at: string) => (await send({ op: "order_no", at })).answer.order_no;
    const today = (await ask(new Date(now).toISOString())) as number;
    const behind = await ask(new Date(now - 86_400_000).toISOString());
    const dead = await ask("2000-01-01T00:00:00.000Z");
    expect([behind, dead]).toEqual([today + 1, today + 2]);
  });

  it.each([
    ["an owner's action", "deleteProduct", "owner", ["FORBIDDEN", "هذه العملية من الجهاز الرئيسي"]],
    ["a till's own action", "holdCart", "owner", ["FORBIDDEN", "هذه العملية من الجهاز الرئيسي"]],
    [
      "a read by a deactivated user",
      "getClients",
      "inactive",
      ["USER_NOT_FOUND", "هذا المستخدم لم يعد موجودًا. سجّل الدخول من جديد"],
    ],
  ])("refuses %s", async (_name, action, who, [code, message]) => {
    const user_id = who === "owner" ? shop.ownerId : "U-OLD";
    await sql(
      "INSERT OR IGNORE INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES ('U-OLD', 'قديم', 'cashier', 's', 'h', 0, '2026-01-01T00:00:00.000Z')",
    );
    const reply = await send({ op: "db", user_id, action, payload: {} });
    expect(reply).toMatchObject({ changed: false, answer: { error: { code, message } } });
  });

  it("runs a permitted action as the till's user; only a write marks the answer changed", async () => {
    const read = await send({ op: "db", user_id: shop.ownerId, action: "getShop", payload: {} });
    expect(read).toMatchObject({ changed: false, answer: { data: { name: "بقالة الأمل" } } });
  });
});

describe("what the main till holds of a till's sales", () => {
  const held = async () => (await send({ op: "ping", queued: 0, version: "2" })).answer.held;

  it("counts on each ping the till's sales booked here, never a repeat or a refusal", async () => {
    const before = Number(await held());
    const first = saleOp("INV-H1", [cola]);
    const refused = saleOp("INV-H2", [cola], { payment: "bitcoin" });
    expect(await push(first, refused, first)).toMatchObject([
      { id: "INV-H1", ok: true },
      { id: "INV-H2", ok: false },
      { id: "INV-H1", ok: true },
    ]);
    expect(await held()).toBe(before + 1);
    await push(saleOp("INV-H3", [cola]));
    expect(await held()).toBe(before + 2);
  });

  it("names the asked sales it lacks, and keeps for the owner how many the till sends again", async () => {
    const ask = async (message: Record<string, unknown>) =>
      (await send({ op: "held", ...message })).answer;
    expect(
      await ask({ ids: ["INV-H1", "INV-LOST-1", 7, null, "INV-LOST-2"], last: false }),
    ).toEqual({ missing: ["INV-LOST-1", "INV-LOST-2"], nonce: expect.any(String) });
    expect((await shop.call("lan.cashiers", {})).resent).toEqual([]);
    expect(await ask({ ids: ["INV-H3", "INV-LOST-3"], last: true, before: 2 })).toMatchObject({
      missing: ["INV-LOST-3"],
    });
    // A last part with nothing missing in all leaves no note.
    expect(await ask({ ids: ["INV-H3"], last: true, before: 0 })).toMatchObject({ missing: [] });
    expect(await ask({ ids: "INV-H3", last: true })).toMatchObject({ missing: [] });
    expect((await shop.call("lan.cashiers", {})).resent).toEqual([
      { device_no: 2, count: 3, reported_at: new Date(shop.clock.now).toISOString() },
    ]);
  });
});
