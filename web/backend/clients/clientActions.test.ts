import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { insertDebtRow } from "../../test/salesFixture";
import { insertSupplier } from "../../test/supplierFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { ClientRecord, DebtTxnRecord } from "./clientRecords";
import { ensureClient } from "./clientStore";

const driver = useHostDriver();
let db: DbHandle;
let now: string;
const act = <T>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => now }) as Promise<T>;

const refusal = (action: string, payload: unknown) => refusalOf(act(action, payload), action);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T09:00:00.000Z";
});

const storedClient = async (id: string) =>
  (
    await db.all("SELECT name, phone, created_at, extra_json, archived FROM clients WHERE id = ?", [
      id,
    ])
  )[0];

describe("clients", () => {
  it("stores a new client's extra keys apart from its columns, never a balance, and keeps the name as typed", async () => {
    const [client] = await act<ClientRecord[]>("insertClient", {
      id: "CL1",
      name: "  أبو أحمد ",
      phone: "0933",
      type: "supplier",
      note: "يدفع آخر الشهر",
      balance: 500,
      merchant_id: "x",
    });
    expect(client).toEqual({
      type: "supplier",
      note: "يدفع آخر الشهر",
      id: "CL1",
      merchant_id: "local",
      name: "  أبو أحمد ",
      phone: "0933",
      created_at: now,
    });
    expect(await storedClient("CL1")).toEqual({
      name: "  أبو أحمد ",
      phone: "0933",
      created_at: now,
      extra_json: JSON.stringify({ type: "supplier", note: "يدفع آخر الشهر" }),
      archived: 0,
    });
  });

  it("answers the first client's data when the same id is inserted twice", async () => {
    await act("insertClient", { id: "CL1", name: "الأول", phone: "1" });
    now = "2026-03-02T09:00:00.000Z";
    const [again] = await act<ClientRecord[]>("insertClient", {
      id: "CL1",
      name: "الثاني",
      phone: "2",
    });
    expect(again).toMatchObject({
      name: "الأول",
      phone: "1",
      created_at: "2026-03-01T09:00:00.000Z",
    });
    expect((await db.all("SELECT COUNT(*) AS n FROM clients"))[0]).toEqual({ n: 1 });
  });

  it("makes an id when none is given and refuses a blank name", async () => {
    const [client] = await act<ClientRecord[]>("insertClient", { name: "جديد" });
    expect(client.id).toMatch(/^CL[0-9A-F]{12}$/);
    expect(client.phone).toBe("");
    expect(await refusal("insertClient", { name: "   " })).toEqual({
      code: "INVALID",
      message: "الاسم مطلوب",
    });
  });

  it("lists clients that are not archived by creation time, then insertion order", async () => {
    await act("insertClient", { id: "C-LATE", name: "ج", created_at: "2026-02-03T00:00:00.000Z" });
    await act("insertClient", { id: "C-2", name: "ب", created_at: "2026-02-01T00:00:00.000Z" });
    await act("insertClient", { id: "C-1", name: "أ", created_at: "2026-02-01T00:00:00.000Z" });
    await act("insertClient", { id: "C-GONE", name: "د", created_at: "2026-01-01T00:00:00.000Z" });
    await act("deleteClient", { id: "C-GONE" });
    expect((await act<ClientRecord[]>("getClients")).map((c) => c.id)).toEqual([
      "C-2",
      "C-1",
      "C-LATE",
    ]);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["a blank name keeps the old name", { name: "  " }, { name: "سامي", phone: "0933" }],
    ["a new name is trimmed", { name: "  سامر  " }, { name: "سامر", phone: "0933" }],
    ["a null phone clears it", { phone: null }, { name: "سامي", phone: "" }],
    ["no phone key keeps it", { note: "جديد" }, { name: "سامي", phone: "0933", note: "جديد" }],
    [
      "extra keys overlay the stored ones",
      { type: "supplier", balance: 9 },
      { type: "supplier", note: "قديم", phone: "0933" },
    ],
  ])("updateClient: %s", async (_label, upd, expected) => {
    await act("insertClient", {
      id: "CL1",
      name: "سامي",
      phone: "0933",
      type: "client",
      note: "قديم",
    });
    const [client] = await act<ClientRecord[]>("updateClient", { id: "CL1", upd });
    expect(client).toMatchObject(expected);
    expect(client).not.toHaveProperty("balance");
  });

  it("reads a list sent as the changes as no change, so no numbered keys are stored", async () => {
    await act("insertClient", { id: "CL1", name: "سامي", note: "قديم" });
    const before = await storedClient("CL1");
    await act("updateClient", { id: "CL1", upd: ["سامر", "0944"] });
    expect(await storedClient("CL1")).toEqual(before);
  });

  it("refuses to change an unknown client", async () => {
    expect(await refusal("updateClient", { id: "NOPE", upd: { name: "x" } })).toEqual({
      code: "CLIENT_NOT_FOUND",
      message: "العميل غير موجود",
    });
  });

  it("rewrites a malformed extra field as valid JSON on the next change", async () => {
    await db.run(
      "INSERT INTO clients (id, name, created_at, extra_json) VALUES ('CL1', 'س', ?, '{broken')",
      [now],
    );
    expect((await act<ClientRecord[]>("getClients"))[0]).toEqual({
      id: "CL1",
      merchant_id: "local",
      name: "س",
      phone: "",
      created_at: now,
    });
    await act("updateClient", { id: "CL1", upd: { note: "ن" } });
    expect((await storedClient("CL1")).extra_json).toBe('{"note":"ن"}');
  });
});

describe("sale helpers", () => {
  it("creates a customer sent with a sale only when its id is new", async () => {
    expect(await ensureClient(db, null, now)).toBeNull();
    expect(await ensureClient(db, { name: "بلا معرف" }, now)).toBeNull();
    expect(await ensureClient(db, { id: "CL9", name: "", loyalty_points: 0 }, now)).toBe("CL9");
    expect(await storedClient("CL9")).toMatchObject({
      name: "زبون",
      phone: null,
      created_at: now,
      extra_json: '{"loyalty_points":0}',
    });
    expect(await ensureClient(db, { id: "CL9", name: "آخر" }, now)).toBe("CL9");
    expect((await storedClient("CL9")).name).toBe("زبون");
  });
});

describe("debts", () => {
  beforeEach(async () => {
    await act("insertClient", { id: "CL1", name: "سامي" });
    await act("insertClient", { id: "CL2", name: "هادي" });
  });

  it("stores a payment of 12.34 as -1234 with an audit row of the positive amount", async () => {
    await act("insertDebtTxn", {
      client_id: "CL1",
      type: "payment",
      amount: 12.34,
      note: "نقدًا",
      due_date: "2026-04-01",
      id: "X",
      created_at: "1999",
    });
    expect(
      await db.all(
        "SELECT client_id, type, amount_minor, invoice_id, note, created_by, created_at, due_date FROM debt_txns",
      ),
    ).toEqual([
      {
        client_id: "CL1",
        type: "payment",
        amount_minor: -1234,
        invoice_id: null,
        note: "نقدًا",
        created_by: "OWNER",
        created_at: now,
        due_date: "2026-04-01",
      },
    ]);
    expect(
      await db.all("SELECT action, entity, entity_id, user_id, detail_json FROM audit_log"),
    ).toEqual([
      {
        action: "payment",
        entity: "client",
        entity_id: "CL1",
        user_id: "OWNER",
        detail_json: '{"amount_minor":1234}',
      },
    ]);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    [
      "a zero payment",
      { client_id: "CL1", type: "payment", amount: 0 },
      "INVALID_AMOUNT",
      "اكتب مبلغًا صحيحًا",
    ],
    [
      "a negative debt",
      { client_id: "CL1", type: "debt", amount: -5 },
      "INVALID_AMOUNT",
      "اكتب مبلغًا صحيحًا",
    ],
    [
      "an amount that rounds to 0",
      { client_id: "CL1", amount: 0.004 },
      "INVALID_AMOUNT",
      "اكتب مبلغًا صحيحًا",
    ],
    [
      "an amount that is no number",
      { client_id: "CL1", amount: "abc" },
      "INVALID_AMOUNT",
      "اكتب مبلغًا صحيحًا",
    ],
    ["an empty amount", { client_id: "CL1", amount: "" }, "INVALID_AMOUNT", "اكتب مبلغًا صحيحًا"],
    [
      "an amount beyond exact integers",
      { client_id: "CL1", amount: 1e17 },
      "INVALID_AMOUNT",
      "اكتب مبلغًا صحيحًا",
    ],
    [
      "an unknown client",
      { client_id: "NOPE", amount: 10 },
      "CLIENT_NOT_FOUND",
      "العميل غير موجود",
    ],
  ])("refuses %s and writes nothing", async (_label, payload, code, message) => {
    expect(await refusal("insertDebtTxn", payload)).toEqual({ code, message });
    expect(await db.all("SELECT id FROM debt_txns")).toEqual([]);
    expect(await db.all("SELECT id FROM audit_log")).toEqual([]);
  });

  it("gives each client the balance of its debts, payments and reversals", async () => {
    await act("insertDebtTxn", { client_id: "CL1", type: "debt", amount: 100 });
    await insertDebtRow(db, {
      client_id: "CL1",
      type: "debt",
      amount_minor: 25_050,
      invoice_id: "INV-1",
      created_at: "2026-03-01T10:00:00.000Z",
    });
    now = "2026-03-01T11:00:00.000Z";
    await act("insertDebtTxn", { client_id: "CL1", type: "payment", amount: "40.5" });
    await insertDebtRow(db, {
      client_id: "CL1",
      type: "reversal",
      amount_minor: -5_000,
      invoice_id: "INV-1",
      created_at: "2026-03-01T12:00:00.000Z",
    });
    now = "2026-03-01T13:00:00.000Z";
    await act("insertDebtTxn", { client_id: "CL2", type: "anything", amount: 7 });
    // Archived by an import or an older version: its movements still count.
    await db.run("UPDATE clients SET archived = 1 WHERE id = 'CL2'");

    const txns = await act<DebtTxnRecord[]>("getDebtTxns");
    expect(
      txns.map((t) => [
        t.id.startsWith("DT"),
        t.client_name,
        t.type,
        t.amount,
        t.invoice_id ?? null,
      ]),
    ).toEqual([
      [true, "سامي", "debt", 100, null],
      [true, "سامي", "debt", 250.5, "INV-1"],
      [true, "سامي", "payment", 40.5, null],
      [true, "سامي", "debt", -50, "INV-1"],
      [true, "هادي", "debt", 7, null],
    ]);
    expect(txns[0]).not.toHaveProperty("note");
    expect(txns[0].due_date).toBeNull();

    const balanceOf = (clientId: string) =>
      txns
        .filter((t) => t.client_id === clientId)
        .reduce((sum, t) => sum + (t.type === "payment" ? -t.amount : t.amount), 0);
    expect(balanceOf("CL1")).toBeCloseTo(260, 10);
    expect(balanceOf("CL2")).toBe(7);
    const stored = await db.all(
      "SELECT client_id, SUM(amount_minor) AS balance FROM debt_txns GROUP BY client_id ORDER BY client_id",
    );
    expect(stored).toEqual([
      { client_id: "CL1", balance: 26_000 },
      { client_id: "CL2", balance: 700 },
    ]);
  });

  it("refuses to archive a client with any debt rows, even settled ones", async () => {
    await act("insertDebtTxn", { client_id: "CL1", amount: 10 });
    await act("insertDebtTxn", { client_id: "CL1", type: "payment", amount: 10 });
    expect(await refusal("deleteClient", { id: "CL1" })).toEqual({
      code: "CLIENT_HAS_HISTORY",
      message: "لا يمكن حذف عميل له ديون أو دفعات مسجّلة",
    });
    expect(await act("deleteClient", { id: "CL2" })).toBeNull();
    expect(await act("deleteClient", { id: "NOPE" })).toBeNull();
    expect((await act<ClientRecord[]>("getClients")).map((c) => c.id)).toEqual(["CL1"]);
    expect((await storedClient("CL2")).archived).toBe(1);
  });

  it("refuses to archive a supplier while its account is not zero, either way", async () => {
    await insertSupplier(db, "SUP1", "مؤسسة النور");
    await insertSupplier(db, "SUP2", "مؤسسة الفجر");
    const move = (supplier_id: string, type: string, amount: number) =>
      act("insertSupplierTxn", { supplier_id, type, amount });
    const refused = {
      code: "SUPPLIER_HAS_BALANCE",
      message: "لا يمكن حذف مورد رصيد حسابه غير صفر",
    };
    await move("SUP1", "opening", 250);
    expect(await refusal("deleteClient", { id: "SUP1" })).toEqual(refused);
    // Paid beyond what was owed: the supplier owes the shop.
    await move("SUP1", "payment", 300);
    expect(await refusal("deleteClient", { id: "SUP1" })).toEqual(refused);
    await move("SUP1", "opening", 50);
    expect(await act("deleteClient", { id: "SUP1" })).toBeNull();
    expect(await act("deleteClient", { id: "SUP2" })).toBeNull();
    expect(
      await db.all("SELECT id, archived FROM clients WHERE id LIKE 'SUP%' ORDER BY id"),
    ).toEqual([
      { id: "SUP1", archived: 1 },
      { id: "SUP2", archived: 1 },
    ]);
  });

  it("never deletes debt movements", async () => {
    await act("insertDebtTxn", { client_id: "CL1", amount: 10 });
    expect(await refusal("deleteClientTxns", { client_id: "CL1" })).toEqual({
      code: "APPEND_ONLY",
      message: "حركات الديون لا تُحذف. سجّل دفعة أو تصحيحًا بدلًا من ذلك.",
    });
    await expect(db.run("UPDATE debt_txns SET amount_minor = 0")).rejects.toBe(
      "debt transactions are append-only",
    );
    expect(await db.all("SELECT amount_minor FROM debt_txns")).toEqual([{ amount_minor: 1000 }]);
  });
});
