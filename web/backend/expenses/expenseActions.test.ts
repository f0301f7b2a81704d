import { beforeEach, describe, expect, it } from "vitest";
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { ExpenseRecord } from "./expenseRecords";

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

const stored = async (id: string) =>
  (
    await db.all(
      "SELECT title, amount_minor, category, extra_json, created_by, created_at, voided_at FROM expenses WHERE id = ?",
      [id],
    )
  )[0];
const audits = () =>
  db.all(
    "SELECT action, entity, entity_id, user_id, detail_json, created_at FROM audit_log ORDER BY id",
  );

const RENT = {
  id: "EX1",
  title: "  إيجار المحل ",
  amount: 500000.5,
  category: "إيجار",
  recurrence: "monthly",
  note: "يدفع أول الشهر",
  merchant_id: "x",
};

describe("adding an expense", () => {
  it("stores the trimmed title, hundredths and the extra keys, answers the payload and audits the amount", async () => {
    expect(await act("insertExpense", RENT)).toEqual([RENT]);
    expect(await stored("EX1")).toEqual({
      title: "إيجار المحل",
      amount_minor: 50000050,
      category: "إيجار",
      extra_json: JSON.stringify({ recurrence: "monthly", note: "يدفع أول الشهر" }),
      created_by: "OWNER",
      created_at: now,
      voided_at: null,
    });
    expect(await audits()).toEqual([
      {
        action: "expense_create",
        entity: "expense",
        entity_id: "EX1",
        user_id: "OWNER",
        detail_json: '{"amount_minor":50000050}',
        created_at: now,
      },
    ]);
  });

  it("makes an id, keeps a given time and stores a missing category as null", async () => {
    const [answer] = await act<Array<{ id: string }>>("insertExpense", {
      title: "كهرباء",
      amount: "1200",
      created_at: "2026-02-10T08:00:00.000Z",
    });
    expect(answer.id).toMatch(/^EX[0-9A-F]{12}$/);
    expect(await stored(answer.id)).toMatchObject({
      amount_minor: 120000,
      category: null,
      extra_json: "{}",
      created_at: "2026-02-10T08:00:00.000Z",
    });
  });

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    [
      "a blank title",
      { title: "   ", amount: 5 },
      { code: "INVALID", message: "اكتب وصف المصروف" },
    ],
    ["no title", { amount: 5 }, { code: "INVALID", message: "اكتب وصف المصروف" }],
    [
      "a negative amount",
      { title: "رواتب", amount: -1 },
      { code: "INVALID_AMOUNT", message: "مبلغ المصروف لا يكون بالسالب" },
    ],
    [
      "an amount that is no number",
      { title: "رواتب", amount: "كثير" },
      { code: "INVALID_AMOUNT", message: "اكتب مبلغ المصروف" },
    ],
    ["no amount", { title: "رواتب" }, { code: "INVALID_AMOUNT", message: "اكتب مبلغ المصروف" }],
    ...[
      "garbage",
      "2026-02-10",
      "2026-02-10 08:00:00",
      "2026-02-10T08:00:00Z",
      "2026-02-10T08:00:00.000+03:00",
      "2026-02-30T08:00:00.000Z",
      "2026-02-10T24:00:00.000Z",
      " 2026-02-10T08:00:00.000Z",
      "+010000-01-01T00:00:00.000Z",
      1_770_000_000_000,
    ].map((created_at): [string, Record<string, unknown>, { code: string; message: string }] => [
      `the time ${JSON.stringify(created_at)}`,
      { title: "رواتب", amount: 5, created_at },
      { code: "INVALID_TIME", message: "وقت المصروف غير صحيح" },
    ]),
    [
      "a time more than a day ahead of the clock",
      { title: "رواتب", amount: 5, created_at: "2026-03-02T09:00:00.001Z" },
      { code: "INVALID_TIME", message: "وقت المصروف في المستقبل" },
    ],
  ])("refuses %s and writes nothing", async (_label, payload, expected) => {
    expect(await refusal("insertExpense", payload)).toEqual(expected);
    expect(await db.all("SELECT id FROM expenses")).toEqual([]);
    expect(await audits()).toEqual([]);
  });

  it("keeps a time up to a day ahead of the clock, as another device's clock may run", async () => {
    const created_at = "2026-03-02T09:00:00.000Z";
    const [answer] = await act<Array<{ id: string }>>("insertExpense", {
      title: "كهرباء",
      amount: 1,
      created_at,
    });
    expect(await stored(answer.id)).toMatchObject({ created_at });
  });

  it("fails as an unexpected error on a known id and keeps the first expense alone", async () => {
    await act("insertExpense", RENT);
    const second = act("insertExpense", { ...RENT, title: "آخر", amount: 1 });
    await expect(second).rejects.toThrow();
    await expect(second).rejects.not.toBeInstanceOf(DomainError);
    expect(await stored("EX1")).toMatchObject({ title: "إيجار المحل", amount_minor: 50000050 });
    expect(await audits()).toHaveLength(1);
  });
});

describe("listing expenses", () => {
  it("answers those not voided, newest first, extra keys before the columns and no null category", async () => {
    await act("insertExpense", {
      id: "OLD",
      title: "أ",
      amount: 1,
      created_at: "2026-01-01T00:00:00.000Z",
    });
    await act("insertExpense", {
      id: "NEW",
      title: "ب",
      amount: 2.5,
      category: null,
      recurrence: "daily",
      created_at: "2026-02-01T00:00:00.000Z",
    });
    await act("insertExpense", {
      id: "GONE",
      title: "ج",
      amount: 3,
      created_at: "2026-03-01T00:00:00.000Z",
    });
    await act("deleteExpense", { id: "GONE" });
    const listed = await act<ExpenseRecord[]>("getExpenses");
    expect(listed).toEqual([
      {
        recurrence: "daily",
        id: "NEW",
        merchant_id: "local",
        title: "ب",
        amount: 2.5,
        created_at: "2026-02-01T00:00:00.000Z",
      },
      {
        id: "OLD",
        merchant_id: "local",
        title: "أ",
        amount: 1,
        created_at: "2026-01-01T00:00:00.000Z",
      },
    ]);
    expect(Object.keys(listed[0])[0]).toBe("recurrence");
  });
});

describe("changing an expense", () => {
  beforeEach(async () => {
    await act("insertExpense", RENT);
    now = "2026-03-02T09:00:00.000Z";
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    [
      "a note alone keeps title, amount and category",
      { note: "x" },
      {
        title: "إيجار المحل",
        amount_minor: 50000050,
        category: "إيجار",
        extra_json: JSON.stringify({ recurrence: "monthly", note: "x" }),
      },
    ],
    [
      "the page's full change",
      { title: " كهرباء ", amount: 1200, category: "كهرباء", recurrence: "daily", note: "" },
      {
        title: "كهرباء",
        amount_minor: 120000,
        category: "كهرباء",
        extra_json: JSON.stringify({ recurrence: "daily", note: "" }),
      },
    ],
    ["a null category clears it", { category: null }, { category: null }],
    ["an amount of 0 is allowed", { amount: 0 }, { amount_minor: 0 }],
  ])("%s", async (_label, upd, expected) => {
    expect(await act("updateExpense", { id: "EX1", upd })).toBeNull();
    expect(await stored("EX1")).toMatchObject(expected);
    expect((await audits()).at(-1)).toEqual({
      action: "expense_update",
      entity: "expense",
      entity_id: "EX1",
      user_id: "OWNER",
      detail_json: JSON.stringify(upd),
      created_at: now,
    });
  });

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    ["a blank title", { title: "  " }, { code: "INVALID", message: "اكتب وصف المصروف" }],
    ["a null title", { title: null }, { code: "INVALID", message: "اكتب وصف المصروف" }],
    [
      "a negative amount",
      { amount: -50 },
      { code: "INVALID_AMOUNT", message: "مبلغ المصروف لا يكون بالسالب" },
    ],
    [
      "a mistyped amount",
      { amount: "x" },
      { code: "INVALID_AMOUNT", message: "اكتب مبلغ المصروف" },
    ],
  ])("refuses %s and changes nothing", async (_label, upd, expected) => {
    const before = await stored("EX1");
    expect(await refusal("updateExpense", { id: "EX1", upd })).toEqual(expected);
    expect(await stored("EX1")).toEqual(before);
    expect(await audits()).toHaveLength(1);
  });

  it.each([
    ["an unknown expense", "NOPE"],
    ["a voided expense", "EX1"],
  ])("refuses %s with NOT_FOUND", async (_label, id) => {
    await act("deleteExpense", { id: "EX1" });
    expect(await refusal("updateExpense", { id, upd: { note: "x" } })).toEqual({
      code: "NOT_FOUND",
      message: "المصروف غير موجود",
    });
  });
});

describe("voiding an expense", () => {
  it("stamps the void time, audits it, and audits a void of an unknown id without a row", async () => {
    await act("insertExpense", RENT);
    now = "2026-03-05T10:00:00.000Z";
    expect(await act("deleteExpense", { id: "EX1" })).toBeNull();
    expect(await stored("EX1")).toMatchObject({ voided_at: now, title: "إيجار المحل" });
    await act("deleteExpense", { id: "NOPE" });
    expect(await db.all("SELECT id FROM expenses")).toEqual([{ id: "EX1" }]);
    expect((await audits()).slice(1)).toEqual([
      expect.objectContaining({ action: "expense_void", entity_id: "EX1", detail_json: "{}" }),
      expect.objectContaining({ action: "expense_void", entity_id: "NOPE", detail_json: "{}" }),
    ]);
  });

  it("leaves an expense already voided as it was: its first void time and one audit row", async () => {
    await act("insertExpense", RENT);
    const voidedAt = "2026-03-05T10:00:00.000Z";
    now = voidedAt;
    await act("deleteExpense", { id: "EX1" });
    now = "2026-03-09T10:00:00.000Z";
    expect(await act("deleteExpense", { id: "EX1" })).toBeNull();
    expect(await stored("EX1")).toMatchObject({ voided_at: voidedAt });
    expect((await audits()).map((row) => row.action)).toEqual(["expense_create", "expense_void"]);
  });
});
