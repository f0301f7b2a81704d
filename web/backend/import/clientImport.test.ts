import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { actor, countRows, failingOn, IMPORT_NOW } from "../testing/importTesting";
import { importClientRows } from "./clientImport";

const driver = useHostDriver();
let db: DbHandle;
const act = actor(() => db);

interface Answer {
  added: number;
  skipped: number;
  invalid: { index: number; reason: string }[];
  opening_minor: number;
  opening: number;
}
const importClients = (clients: unknown) =>
  act<Answer>("importClients", { clients, source: "زبائن.csv" });

const newClients = () =>
  db.all<{ name: string; phone: string | null; extra_json: string }>(
    "SELECT name, phone, extra_json FROM clients WHERE created_at = ? ORDER BY rowid",
    [IMPORT_NOW],
  );

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await act("insertClient", {
    id: "OLD",
    name: "أحمد علي",
    phone: "0933 123 456",
    created_at: "2025-01-01T00:00:00.000Z",
  });
  await act("insertClient", {
    id: "NOPHONE",
    name: "سمير",
    created_at: "2025-01-01T00:00:00.000Z",
  });
  await act("insertClient", {
    id: "SUP",
    name: "شركة النور",
    phone: "011 222 3333",
    type: "supplier",
    created_at: "2025-01-01T00:00:00.000Z",
  });
});

describe("importClients", () => {
  it.each([
    [
      "the phone with the international prefix 00 963 and spaces",
      { name: "أبو علي", phone: "00 963 933 123 456" },
    ],
    ["the phone in Arabic-Indic digits", { name: "أبو علي", phone: "٠٩٣٣١٢٣٤٥٦" }],
    ["the name written another way, without a phone", { name: "احمد  علي" }],
    ["the name with the same phone key", { name: "أحمد علي", phone: "+963933123456" }],
    ["the name of a customer who has no phone", { name: "سمير", phone: "0944000111" }],
    ["the name with marks and tatweel, without a phone", { name: "سَمِـيـر" }],
  ])("knows an existing customer by %s and leaves his balance alone", async (_case, client) => {
    expect(await importClients([{ ...client, balance: 100 }])).toEqual({
      added: 0,
      skipped: 1,
      invalid: [],
      opening_minor: 0,
      opening: 0,
    });
    expect(await countRows(db, ["debt_txns"])).toEqual({ debt_txns: 0 });
  });

  it("reads a customer whose stored extra data is not JSON as a customer", async () => {
    await db.run("UPDATE clients SET extra_json = '{broken' WHERE id = 'NOPHONE'");
    expect(await importClients([{ name: "سمير" }])).toMatchObject({ added: 0, skipped: 1 });
  });

  it.each([
    ["a namesake with another phone", { name: "أحمد علي", phone: "0999 888 777" }],
    ["a supplier's name and phone", { name: "شركة النور", phone: "011 222 3333" }],
  ])("adds %s as a new customer with his own balance", async (_case, client) => {
    expect(await importClients([{ ...client, balance: 75 }])).toMatchObject({
      added: 1,
      skipped: 0,
      opening: 75,
    });
    expect(await newClients()).toEqual([{ ...client, extra_json: '{"type":"client"}' }]);
  });

  it("writes opening balances as debts or credits with their notes, and one audit row", async () => {
    const answer = await importClients([
      { name: "خالد", phone: "0911 111 111", balance: 1500.25 },
      { name: "ليلى", phone: "", balance: -250 },
      { name: "رامي", balance: null },
      { name: "خالد", phone: "0911111111", balance: 9 },
    ]);
    expect(answer).toEqual({
      added: 3,
      skipped: 1,
      invalid: [],
      opening_minor: 125_025,
      opening: 1250.25,
    });
    expect(
      await db.all(
        "SELECT c.name, d.type, d.amount_minor, d.note, d.created_by, d.created_at FROM debt_txns d JOIN clients c ON c.id = d.client_id ORDER BY d.id",
      ),
    ).toEqual([
      {
        name: "خالد",
        type: "debt",
        amount_minor: 150_025,
        note: "رصيد افتتاحي من البرنامج السابق",
        created_by: "OWNER",
        created_at: IMPORT_NOW,
      },
      {
        name: "ليلى",
        type: "payment",
        amount_minor: -25_000,
        note: "رصيد له من البرنامج السابق",
        created_by: "OWNER",
        created_at: IMPORT_NOW,
      },
    ]);
    expect((await newClients()).map((row) => row.phone)).toEqual(["0911 111 111", null, null]);
    const [audit] = await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = 'import_clients'",
    );
    expect(JSON.parse(audit.detail_json)).toEqual({
      source: "زبائن.csv",
      added: 3,
      skipped: 1,
      opening_minor: 125_025,
    });
  });

  it("counts nameless rows and unreadable balances as invalid, and refuses an empty or oversized list", async () => {
    expect(
      await importClients([
        { name: "" },
        { name: "ع", balance: "كثير" },
        { name: "ف", balance: "12" },
      ]),
    ).toMatchObject({
      added: 1,
      invalid: [
        { index: 0, reason: "بلا اسم" },
        { index: 1, reason: "رصيد غير صحيح" },
      ],
    });
    expect(await refusalOf(importClients(null))).toEqual({
      code: "EMPTY",
      message: "لا زبائن في الملف",
    });
    expect(await refusalOf(importClients(Array(20_001).fill({ name: "x" })))).toEqual({
      code: "INVALID",
      message: "الملف كبير جدًا (أكثر من 20000 سطر)",
    });
  });

  it("a failure part way leaves no client, balance or audit row behind", async () => {
    const failing = failingOn(driver, "INSERT INTO debt_txns");
    await expect(
      importClientRows(failing, [{ name: "جديد", balance: 10 }], {
        user_id: "OWNER",
        now: IMPORT_NOW,
      }),
    ).rejects.toBe("database or disk is full");
    expect(await newClients()).toEqual([]);
    expect(await countRows(db, ["debt_txns", "audit_log"])).toEqual({ debt_txns: 0, audit_log: 0 });
  });
});
