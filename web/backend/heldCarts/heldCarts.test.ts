import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { startSetUpBackend } from "../testing/backendHarness";
import type { HeldCartListed } from "./heldCartStore";

const driver = useHostDriver();
let db: DbHandle;
let now: string;
const act = <T = unknown>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "U1", now: () => now }) as Promise<T>;
const audits = async () =>
  (
    await db.all<{ action: string; entity: string; entity_id: string; detail_json: string }>(
      "SELECT action, entity, entity_id, detail_json FROM audit_log ORDER BY id",
    )
  ).map((row) => ({
    action: row.action,
    entity: row.entity,
    entity_id: row.entity_id,
    detail: JSON.parse(row.detail_json),
  }));

const line = (name: string, price: number, qty: number) => ({ product_id: name, name, price, qty });
const cartOf = (...items: unknown[]) => ({
  items,
  client_name: "",
  discount: 0,
  vat: 0,
  rounding_step: 0,
  notes: "",
  table_id: null,
});

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T09:00:00.000Z";
  await db.run(
    "INSERT INTO users (id, name, role, pin_salt, pin_hash, created_at) VALUES ('U1', 'ريم', 'cashier', 's', 'h', ?)",
    [now],
  );
});

describe("held carts", () => {
  it("holds, lists oldest first with totals, resumes exactly once and audits each step", async () => {
    const first = cartOf(line("قهوة", 2.5, 3), line("كعك", 1.25, 0.5));
    expect(await act("holdCart", { id: "H1", label: "  زبون 1 ", cart: first })).toEqual({
      id: "H1",
      label: "زبون 1",
    });
    now = "2026-03-01T09:05:00.000Z";
    const held = await act<{ id: string; label: string | null }>("holdCart", {
      cart: cartOf(line("ماء", 1, 1)),
    });
    expect(held).toEqual({ id: expect.stringMatching(/^H[0-9A-F]{12}$/), label: null });

    expect(await act<HeldCartListed[]>("getHeldCarts")).toEqual([
      {
        id: "H1",
        label: "زبون 1",
        cart: first,
        created_at: "2026-03-01T09:00:00.000Z",
        created_by_name: "ريم",
        items_count: 2,
        total: 8.125,
      },
      {
        id: held.id,
        label: "",
        cart: cartOf(line("ماء", 1, 1)),
        created_at: "2026-03-01T09:05:00.000Z",
        created_by_name: "ريم",
        items_count: 1,
        total: 1,
      },
    ]);

    expect(await act("resumeHeldCart", { id: "H1" })).toEqual({
      id: "H1",
      label: "زبون 1",
      cart: first,
    });
    await expect(act("resumeHeldCart", { id: "H1" })).rejects.toMatchObject({
      code: "NOT_FOUND",
      message: "الطلب المعلّق لم يعد موجودًا",
    });
    expect((await act<HeldCartListed[]>("getHeldCarts")).map((cart) => cart.id)).toEqual([held.id]);

    expect(await audits()).toEqual([
      {
        action: "cart_hold",
        entity: "held_cart",
        entity_id: "H1",
        detail: { label: "زبون 1", items: 2 },
      },
      {
        action: "cart_hold",
        entity: "held_cart",
        entity_id: held.id,
        detail: { label: null, items: 1 },
      },
      { action: "cart_resume", entity: "held_cart", entity_id: "H1", detail: { label: "زبون 1" } },
    ]);
  });

  it.each<[string, unknown, string, string]>([
    ["an empty cart", cartOf(), "EMPTY_CART", "السلة فارغة، لا يوجد ما يُعلَّق"],
    ["a cart without lines", {}, "EMPTY_CART", "السلة فارغة، لا يوجد ما يُعلَّق"],
    ["no cart", undefined, "EMPTY_CART", "السلة فارغة، لا يوجد ما يُعلَّق"],
    [
      "a cart of 301 lines",
      cartOf(...Array(301).fill(line("علكة", 1, 1))),
      "INVALID",
      "الطلب كبير جدًا",
    ],
  ])("refuses %s", async (_label, cart, code, message) => {
    await expect(act("holdCart", { cart })).rejects.toMatchObject({ code, message });
    expect(await db.all("SELECT id FROM held_carts")).toEqual([]);
    expect(await audits()).toEqual([]);
  });

  it("holds a cart of 300 lines", async () => {
    await act("holdCart", { id: "BIG", cart: cartOf(...Array(300).fill(line("علكة", 1, 1))) });
    expect((await act<HeldCartListed[]>("getHeldCarts"))[0]).toMatchObject({
      items_count: 300,
      total: 300,
    });
  });

  it.each<[string, unknown, string | null]>([
    ["70 characters are cut to 60", "ز".repeat(70), "ز".repeat(60)],
    ["white space only is no label", "   ", null],
    ["a number becomes text", 7, "7"],
    ["an emoji at the cut stays whole", "ز".repeat(59) + "😀😀", "ز".repeat(59) + "😀"],
  ])("label: %s", async (_label, label, stored) => {
    expect(await act("holdCart", { id: "H1", label, cart: cartOf(line("شاي", 1, 1)) })).toEqual({
      id: "H1",
      label: stored,
    });
    expect(await db.all("SELECT label FROM held_carts")).toEqual([{ label: stored }]);
  });

  it("lists an unreadable cart as empty and an unknown creator without a name", async () => {
    await db.run(
      "INSERT INTO held_carts (id, label, cart_json, created_by, created_at) VALUES ('H9', NULL, '{broken', 'GONE', ?)",
      [now],
    );
    expect(await act("getHeldCarts")).toEqual([
      {
        id: "H9",
        label: "",
        cart: {},
        created_at: now,
        created_by_name: "",
        items_count: 0,
        total: 0,
      },
    ]);
  });

  it("answers a hold sent again under its id as the first, held or brought back since; another cart under it is refused", async () => {
    const hold = { id: "H1", label: "زبون 1", cart: cartOf(line("شاي", 1, 2)) };
    await act("holdCart", hold);
    expect(await act("holdCart", hold)).toEqual({ id: "H1", label: "زبون 1" });
    await act("resumeHeldCart", { id: "H1" });
    expect(await act("holdCart", hold)).toEqual({ id: "H1", label: "زبون 1" });
    expect(await act("getHeldCarts")).toEqual([]);
    for (const other of [
      { ...hold, label: "زبون 2" },
      { ...hold, cart: cartOf(line("شاي", 1, 2), line("ماء", 1, 1)) },
    ])
      await expect(act("holdCart", other)).rejects.toMatchObject({ code: "ID_CONFLICT" });
    expect((await audits()).map((row) => row.action)).toEqual(["cart_hold", "cart_resume"]);
  });

  it("gives a bringing back sent again the same cart, and another request none", async () => {
    const cart = cartOf(line("قهوة", 2.5, 3));
    await act("holdCart", { id: "H1", label: "زبون 1", cart });
    const taken = { id: "H1", label: "زبون 1", cart };
    expect(await act("resumeHeldCart", { id: "H1", request_id: "R1" })).toEqual(taken);
    expect(await act("resumeHeldCart", { id: "H1", request_id: "R1" })).toEqual(taken);
    for (const other of [{ id: "H1", request_id: "R2" }, { id: "H1" }])
      await expect(act("resumeHeldCart", other)).rejects.toMatchObject({ code: "NOT_FOUND" });
    expect((await audits()).map((row) => [row.action, row.detail])).toEqual([
      ["cart_hold", { label: "زبون 1", items: 1 }],
      ["cart_resume", { label: "زبون 1", request_id: "R1", cart }],
    ]);
  });

  it("discards a held cart with an audit row, and a cart already gone silently", async () => {
    await act("holdCart", { id: "H1", label: "زبون 1", cart: cartOf(line("شاي", 1, 1)) });
    expect(await act("deleteHeldCart", { id: "H1" })).toBeNull();
    expect(await act("deleteHeldCart", { id: "H1" })).toBeNull();
    expect(await act("getHeldCarts")).toEqual([]);
    expect((await audits()).map((row) => [row.action, row.detail])).toEqual([
      ["cart_hold", { label: "زبون 1", items: 1 }],
      ["cart_discard", { label: "زبون 1" }],
    ]);
  });
});

describe("held carts through the backend", () => {
  it("serves a cashier, and answers a repeated id with its own code rather than INTERNAL", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
    const hold = { id: "HDUP", label: "زبون 1", cart: cartOf(line("شاي", 1, 2)) };

    expect(await test.invoke("db", { action: "holdCart", payload: hold })).toEqual({
      ok: true,
      data: { id: "HDUP", label: "زبون 1" },
    });
    expect(
      await test.invoke("db", { action: "holdCart", payload: { ...hold, label: "زبون 2" } }),
    ).toEqual({
      ok: false,
      code: "ID_CONFLICT",
      message: "يوجد طلب بالانتظار بالمعرّف نفسه",
    });
    expect(await test.call("db", { action: "getHeldCarts" })).toMatchObject([
      { id: "HDUP", label: "زبون 1", created_by_name: "ريم", total: 2 },
    ]);
    expect(
      await test.query("SELECT COUNT(*) AS n FROM audit_log WHERE action = 'cart_hold'"),
    ).toEqual([{ n: 1 }]);
  });
});
