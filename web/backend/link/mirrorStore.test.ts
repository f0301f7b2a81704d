import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { readSetting } from "../shop/settingsStore";
import { applyMirror, BALANCE_SYNC_NOTE, type MirrorSnapshot } from "./mirrorStore";
import { OUTBOX_ACTION, markOutboxResults, queueOutbox } from "./outboxStore";

const driver = useHostDriver();
let db: DbHandle;
beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

const NOW = "2026-12-12T12:00:00.000Z";
const CREATED = "2026-01-01T00:00:00.000Z";

function product(id: string, fields: Record<string, unknown> = {}) {
  return {
    id,
    code: `C-${id}`,
    name: `منتج ${id}`,
    category: "مشروبات",
    unit: "قطعة",
    price_minor: 1500,
    cost_minor: 900,
    qty_milli: 10_000,
    min_qty_milli: 0,
    track_stock: 1,
    extra_json: "{}",
    archived: 0,
    created_at: CREATED,
    ...fields,
  };
}

function client(id: string, balance_minor: number, fields: Record<string, unknown> = {}) {
  return {
    id,
    name: `زبون ${id}`,
    phone: null,
    extra_json: "{}",
    archived: 0,
    created_at: CREATED,
    balance_minor,
    ...fields,
  };
}

function user(id: string, fields: Record<string, unknown> = {}) {
  return {
    id,
    name: `مستخدم ${id}`,
    role: "cashier",
    pin_salt: "salt",
    pin_hash: "hash",
    active: 1,
    created_at: CREATED,
    ...fields,
  };
}

function offer(id: string, fields: Record<string, unknown> = {}) {
  return {
    id,
    kind: "price",
    name: `عرض ${id}`,
    rule_json: '{"product_id":"p1","price_minor":1000}',
    starts_at: CREATED,
    ends_at: null,
    stopped_at: null,
    replaces: null,
    created_by: "owner",
    created_at: CREATED,
    ...fields,
  };
}

function snapshot(fields: Partial<MirrorSnapshot> = {}): MirrorSnapshot {
  return { products: [], clients: [], users: [], shop: null, offers: [], ...fields };
}

async function addDebt(clientId: string, amount: number): Promise<void> {
  await db.run(
    "INSERT INTO debt_txns (client_id, type, amount_minor, created_by, created_at) VALUES (?, 'debt', ?, 'u1', ?)",
    [clientId, amount, CREATED],
  );
}

describe("applyMirror", () => {
  it("takes the main till's products, archives those only the till knows, keeps created_at", async () => {
    await applyMirror(db, snapshot({ products: [product("p1"), product("local")] }), NOW);
    await applyMirror(
      db,
      snapshot({
        products: [
          product("p1", { price_minor: 2000, name: "شاي", created_at: "2030-01-01T00:00:00Z" }),
          product("p2", { archived: 1 }),
        ],
      }),
      NOW,
    );
    expect(
      await db.all("SELECT id, name, price_minor, archived, created_at FROM products ORDER BY id"),
    ).toEqual([
      { id: "local", name: "منتج local", price_minor: 1500, archived: 1, created_at: CREATED },
      { id: "p1", name: "شاي", price_minor: 2000, archived: 0, created_at: CREATED },
      { id: "p2", name: "منتج p2", price_minor: 1500, archived: 1, created_at: CREATED },
    ]);
  });

  it("takes clients and keeps a client only the till knows", async () => {
    await db.run("INSERT INTO clients (id, name, created_at) VALUES ('mine', 'محلي', ?)", [
      CREATED,
    ]);
    await applyMirror(db, snapshot({ clients: [client("c1", 0, { phone: "0999" })] }), NOW);
    await applyMirror(
      db,
      snapshot({ clients: [client("c1", 0, { name: "سامر", archived: 1 })] }),
      NOW,
    );
    expect(await db.all("SELECT id, name, phone, archived FROM clients ORDER BY id")).toEqual([
      { id: "c1", name: "سامر", phone: null, archived: 1 },
      { id: "mine", name: "محلي", phone: null, archived: 0 },
    ]);
  });

  it.each([
    ["a lower balance gets a reversal", 5000, 7000, [{ type: "reversal", amount_minor: -2000 }]],
    ["a higher balance gets a debt row", 7000, 5000, [{ type: "debt", amount_minor: 2000 }]],
    ["an equal balance adds nothing", 5000, 5000, []],
    [
      "a new client with a balance gets a debt row",
      1200,
      0,
      [{ type: "debt", amount_minor: 1200 }],
    ],
  ])("%s", async (_name, want, have, rows) => {
    await db.run("INSERT INTO clients (id, name, created_at) VALUES ('c1', 'x', ?)", [CREATED]);
    if (have !== 0) await addDebt("c1", have);
    await applyMirror(db, snapshot({ clients: [client("c1", want)] }), NOW);
    const added = await db.all(
      "SELECT type, amount_minor, note, created_by, created_at FROM debt_txns WHERE created_by = 'link'",
    );
    expect(added).toEqual(
      rows.map((row) => ({ ...row, note: BALANCE_SYNC_NOTE, created_by: "link", created_at: NOW })),
    );
    expect(await db.all("SELECT SUM(amount_minor) AS balance FROM debt_txns")).toEqual([
      { balance: want === 0 && have === 0 ? null : want },
    ]);
  });

  it("takes users and deactivates those the main till no longer has", async () => {
    await applyMirror(db, snapshot({ users: [user("u1"), user("u2")] }), NOW);
    await applyMirror(db, snapshot({ users: [user("u1", { active: 0, pin_hash: "new" })] }), NOW);
    expect(await db.all("SELECT id, pin_hash, active FROM users ORDER BY id")).toEqual([
      { id: "u1", pin_hash: "new", active: 0 },
      { id: "u2", pin_hash: "hash", active: 0 },
    ]);
  });

  it("replaces the shop settings when the mirror has them, and keeps them when it has none", async () => {
    await applyMirror(db, snapshot({ shop: { name: "مطعم الياسمين" } }), NOW);
    await applyMirror(db, snapshot({ shop: null }), NOW);
    expect(await readSetting(db, "shop")).toEqual({ name: "مطعم الياسمين" });
  });

  it("adds new offers, takes a stop, and leaves an already stopped offer alone", async () => {
    const stoppedHere = "2026-12-10T09:00:00.000Z";
    await applyMirror(
      db,
      snapshot({ offers: [offer("o1"), offer("o2"), offer("o3", { stopped_at: stoppedHere })] }),
      NOW,
    );
    await applyMirror(
      db,
      snapshot({
        offers: [
          offer("o1", { stopped_at: NOW }),
          // Any change but a stop would abort the whole mirror in the offers' trigger.
          offer("o2", { name: "تغيّر", stopped_at: null }),
          offer("o3", { stopped_at: "2026-12-11T09:00:00.000Z" }),
          offer("o4", { replaces: "o1" }),
        ],
        products: [product("p1")],
      }),
      NOW,
    );
    expect(await db.all("SELECT id, name, stopped_at FROM offers ORDER BY id")).toEqual([
      { id: "o1", name: "عرض o1", stopped_at: NOW },
      { id: "o2", name: "عرض o2", stopped_at: null },
      { id: "o3", name: "عرض o3", stopped_at: stoppedHere },
      { id: "o4", name: "عرض o4", stopped_at: null },
    ]);
    expect(await db.all("SELECT id FROM products")).toEqual([{ id: "p1" }]);
  });

  it("keeps the offers as they are when the mirror carries none", async () => {
    await applyMirror(db, snapshot({ offers: [offer("o1")] }), NOW);
    await applyMirror(db, snapshot({ offers: null }), NOW);
    expect(await db.all("SELECT id FROM offers")).toEqual([{ id: "o1" }]);
  });

  it("applies nothing while a sale is pending, so its stock and debt are not undone", async () => {
    await applyMirror(db, snapshot({ products: [product("p1")], clients: [client("c1", 0)] }), NOW);
    // A sale posted after the pull was fetched: stock went down and debt went up here.
    await db.run("UPDATE products SET qty_milli = 9000 WHERE id = 'p1'");
    await addDebt("c1", 1500);
    const sale = {
      id: "inv-1",
      action: OUTBOX_ACTION,
      payload: {},
      user_id: "u1",
      created_at: NOW,
    };
    await queueOutbox(db, sale);
    const pulled = snapshot({ products: [product("p1")], clients: [client("c1", 0)] });
    expect(await applyMirror(db, pulled, NOW)).toBe(false);
    expect(await db.all("SELECT qty_milli FROM products")).toEqual([{ qty_milli: 9000 }]);
    expect(await db.all("SELECT SUM(amount_minor) AS balance FROM debt_txns")).toEqual([
      { balance: 1500 },
    ]);
    await markOutboxResults(db, [{ id: "inv-1", ok: true }], NOW);
    expect(await applyMirror(db, pulled, NOW)).toBe(true);
    expect(await db.all("SELECT qty_milli FROM products")).toEqual([{ qty_milli: 10_000 }]);
  });

  it("leaves everything as before when one row fails", async () => {
    await applyMirror(db, snapshot({ products: [product("p1")] }), NOW);
    await expect(
      applyMirror(
        db,
        snapshot({
          products: [product("p1", { price_minor: 1 })],
          users: [user("u1", { role: "king" })],
        }),
        NOW,
      ),
    ).rejects.toThrow();
    expect(await db.all("SELECT price_minor FROM products")).toEqual([{ price_minor: 1500 }]);
  });
});
