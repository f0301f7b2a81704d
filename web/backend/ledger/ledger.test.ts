import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, CUSTOMER, NOW, seedShop } from "../../test/invoiceChangeFixture";
import { insertInvoice } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";

const driver = useHostDriver();
let db: DbHandle;
const bench = changeBench(() => db);
const { act, sell, refusal } = bench;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

interface JournalLine {
  key: string;
  debit: number;
  credit: number;
}
const linesOf = async (key: string) => {
  const journal = await act<{
    entries: Array<{ key: string; memo: string; lines: JournalLine[] }>;
  }>("getJournal", { limit: 2000 });
  const found = journal.entries.find((e) => e.key === key);
  return found && { memo: found.memo, lines: found.lines.map((l) => [l.key, l.debit, l.credit]) };
};

describe("the books' worked examples", () => {
  it.each<[string, () => Promise<string>, string, string, Array<[string, number, number]>]>([
    [
      "a cash sale of 10,000 with cost 6,000",
      async () => {
        await db.run(
          "UPDATE products SET price_minor = 1000000, cost_minor = 600000 WHERE id = 'M'",
        );
        await sell("INV-1001-AAA", [{ product_id: "M", qty: 1, price: 10000 }], {
          total: 10000,
        });
        return "sale:INV-1001-AAA";
      },
      "فاتورة 1001",
      "",
      [
        ["11", 10000, 0],
        ["41", 0, 10000],
        ["51", 6000, 0],
        ["31", 0, 6000],
      ],
    ],
    [
      "a return of one of three equal lines",
      async () => {
        await db.run("UPDATE products SET cost_minor = 200000 WHERE id = 'M'");
        await sell("INV-1001-RET", [{ product_id: "M", qty: 3, price: 3000 }]);
        const [line] = await bench.lineIds("INV-1001-RET");
        await act("returnLine", {
          invoice_id: "INV-1001-RET",
          line_id: line,
          qty: 1,
          reason: "تالف",
        });
        const [row] = await bench.rows<{ id: number }>(
          "SELECT id FROM audit_log WHERE action = 'return'",
        );
        return `return:${row.id}`;
      },
      "ترجيع من فاتورة 1001",
      "",
      [
        ["42", 3000, 0],
        ["11", 0, 3000],
        ["31", 2000, 0],
        ["51", 0, 2000],
      ],
    ],
    [
      "a void after that return: the total after it and the cost left",
      async () => {
        await db.run("UPDATE products SET cost_minor = 200000 WHERE id = 'M'");
        await sell("INV-1001-RET", [{ product_id: "M", qty: 3, price: 3000 }]);
        const [line] = await bench.lineIds("INV-1001-RET");
        await act("returnLine", {
          invoice_id: "INV-1001-RET",
          line_id: line,
          qty: 1,
          reason: "تالف",
        });
        await act("mutateInvoice", {
          id: "INV-1001-RET",
          action: "void",
          upd: { void_reason: "خطأ" },
        });
        return "void:INV-1001-RET";
      },
      "إلغاء فاتورة 1001",
      "",
      [
        ["41", 6000, 0],
        ["11", 0, 6000],
        ["31", 4000, 0],
        ["51", 0, 4000],
      ],
    ],
    [
      "an amended credit sale: the old version against the client",
      async () => {
        await sell("INV-1001-AMD", [{ product_id: "A", qty: 2, price: 100 }], { payment: "debt" });
        await act("amendInvoice", {
          id: "INV-1001-AMD",
          items: [{ product_id: "A", name: "شاورما", qty: 3, price: 100 }],
        });
        return "amend:INV-1001-AMD";
      },
      "تعديل فاتورة 1001",
      "",
      [
        ["41", 200, 0],
        [`13:${CUSTOMER}`, 0, 200],
        ["31", 120, 0],
        ["51", 0, 120],
      ],
    ],
    [
      "an amended credit sale: the new version's sale",
      async () => {
        await sell("INV-1001-AMD", [{ product_id: "A", qty: 2, price: 100 }], { payment: "debt" });
        await act("amendInvoice", {
          id: "INV-1001-AMD",
          items: [{ product_id: "A", name: "شاورما", qty: 3, price: 100 }],
        });
        return "sale:INV-1001-AMD-2";
      },
      "فاتورة 1002 (تعديل للفاتورة 1001)",
      "",
      [
        [`13:${CUSTOMER}`, 300, 0],
        ["41", 0, 300],
        ["51", 180, 0],
        ["31", 0, 180],
      ],
    ],
    [
      "a drawer count with expected 50,000, counted 48,000 and 10,000 left",
      async () => {
        await db.run(
          "INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor, expected_minor, counted_minor, float_left_minor, created_by, created_at) VALUES ('U1', ?, ?, 0, 5000000, 0, 5000000, 4800000, 1000000, 'U1', ?)",
          [NOW, NOW, NOW],
        );
        return "drawer:1";
      },
      "عدّ الصندوق: عجز",
      "",
      [
        ["53", 2000, 0],
        ["11", 0, 2000],
        ["31", 38000, 0],
        ["11", 0, 38000],
      ],
    ],
    [
      "a hand-entered payment with a note",
      async () => {
        await act("insertDebtTxn", {
          client_id: CUSTOMER,
          type: "payment",
          amount: 500,
          note: "نقدًا",
        });
        return "payment:1";
      },
      "دفعة — نقدًا",
      "",
      [
        ["11", 500, 0],
        [`13:${CUSTOMER}`, 0, 500],
      ],
    ],
  ])("%s", async (_label, make, memo, _none, lines) => {
    const key = await make();
    expect(await linesOf(key)).toEqual({ memo, lines });
    const trial = await act<{ debit: number; credit: number }>("getTrialBalance", {});
    expect(trial.debit).toBe(trial.credit);
    expect((await act<{ balanced: boolean }>("getBalanceSheet", {})).balanced).toBe(true);
  });

  it("books no sale for a revision's own sale row", async () => {
    await sell("INV-1001-AMD", [{ product_id: "A", qty: 2, price: 100 }], { payment: "debt" });
    await act("amendInvoice", {
      id: "INV-1001-AMD",
      items: [{ product_id: "A", name: "شاورما", qty: 3, price: 100 }],
    });
    const journal = await act<{ total: number; entries: Array<{ key: string }> }>("getJournal", {});
    expect(journal.entries.map((e) => e.key).sort()).toEqual([
      "amend:INV-1001-AMD",
      "sale:INV-1001-AMD",
      "sale:INV-1001-AMD-2",
    ]);
    expect(journal.total).toBe(3);
  });
});

describe("a statement's opening", () => {
  // The debts and payments entered by hand before the window, summed for the opening.
  it.each<[string, number]>([
    ["11", 500],
    [`13:${CUSTOMER}`, 200],
    ["13", 200],
    ["1", 700],
    ["32", -700],
  ])(
    "of %s counts the hand-entered debts and payments before the window",
    async (account, opening) => {
      await act("insertDebtTxn", { client_id: CUSTOMER, type: "debt", amount: 700 });
      await act("insertDebtTxn", { client_id: CUSTOMER, type: "payment", amount: 500 });
      const statement = await act<any>("getAccountStatement", {
        account,
        from_day: "2026-03-05",
        to_day: "2026-03-06",
      });
      expect([statement.opening, statement.closing, statement.rows]).toEqual([
        opening,
        opening,
        [],
      ]);
    },
  );
});

describe("a return whose refund is negative", () => {
  it.each<[string, string]>([
    ["debt", `13:${CUSTOMER}`],
    ["cash", "11"],
  ])(
    "books a %s return that costs the customer more on the other side of each account, never as a negative amount",
    async (payment, account) => {
      await act(
        "addOffer",
        { kind: "invoice", name: "خصم فوق 250", rule: { min_total: 250, amount: 80 } },
        { now: () => "2026-03-01T08:00:00.000Z" },
      );
      await sell(
        "INV-1001-T",
        [
          { product_id: "A", qty: 2, price: 100 },
          { product_id: "B", qty: 1, price: 50 },
        ],
        { payment, offers_minor: 8_000 },
      );
      const [, lineB] = await bench.lineIds("INV-1001-T");
      await act("returnLine", { invoice_id: "INV-1001-T", line_id: lineB, qty: 1, reason: "تالف" });
      const [row] = await bench.rows<{ id: number }>(
        "SELECT id FROM audit_log WHERE action = 'return'",
      );
      const key = `return:${row.id}`;
      // The lost offer's 30 more: a credit of sales returns, a debit of what the customer pays.
      expect(await linesOf(key)).toEqual({
        memo: "ترجيع من فاتورة 1001",
        lines: [
          ["42", 0, 30],
          [account, 30, 0],
          ["31", 20, 0],
          ["51", 0, 20],
        ],
      });
      const statement = await act<any>("getAccountStatement", { account });
      expect(statement.rows.map((r: any) => [r.key, r.debit, r.credit])).toEqual([
        ["sale:INV-1001-T", 170, 0],
        [key, 30, 0],
      ]);
      expect([statement.debit, statement.credit, statement.closing]).toEqual([200, 0, 200]);
      const trial = await act<any>("getTrialBalance", {});
      expect(trial.rows.find((r: any) => r.key === "42")).toMatchObject({
        debit: 0,
        credit: 30,
        closing: -30,
      });
      expect(trial.debit).toBe(trial.credit);
      const { accounts } = await act<any>("getAccounts", {});
      const [{ owed }] = await bench.rows<{ owed: number }>(
        "SELECT COALESCE(SUM(amount_minor), 0) AS owed FROM debt_txns WHERE client_id = ?",
        [CUSTOMER],
      );
      expect(owed).toBe(payment === "debt" ? 20_000 : 0);
      expect(accounts.find((a: any) => a.key === `13:${CUSTOMER}`).balance).toBe(owed / 100);
      expect((await act<{ balanced: boolean }>("getBalanceSheet", {})).balanced).toBe(true);
    },
  );
});

describe("manual entries and the owner's accounts", () => {
  const post = (lines: unknown[], memo = "قيد") => act("postJournalEntry", { memo, lines });
  const pair = [
    { account: "12", debit: 100 },
    { account: "31", credit: 100 },
  ];

  it.each<[string, unknown[], string, string]>([
    [
      "a line on the cash account",
      [
        { account: "11", debit: 100 },
        { account: "31", credit: 100 },
      ],
      "NOT_MANUAL",
      "«الصندوق» يأتي من شاشته وحدها، لا بقيد يدوي",
    ],
    [
      "a line with both sides",
      [
        { account: "12", debit: 100, credit: 5 },
        { account: "31", credit: 95 },
      ],
      "INVALID_AMOUNT",
      "كل سطر مدين أو دائن، بمبلغ صحيح",
    ],
    [
      "31 lines",
      [
        ...Array.from({ length: 30 }, () => ({ account: "12", debit: 1 })),
        { account: "31", credit: 30 },
      ],
      "INVALID",
      "القيد طويل جدًا",
    ],
    ["one line", [{ account: "12", debit: 1 }], "INVALID", "القيد سطران على الأقل: مدين ودائن"],
    [
      "a group account",
      [
        { account: "1", debit: 1 },
        { account: "31", credit: 1 },
      ],
      "INVALID",
      "اختر حسابًا لكل سطر",
    ],
    [
      "unequal sides",
      [
        { account: "12", debit: 2 },
        { account: "31", credit: 1 },
      ],
      "UNBALANCED",
      "القيد غير متوازن: المدين لا يساوي الدائن",
    ],
  ])("refuses %s", async (_label, lines, code, message) => {
    expect(await refusal(post(lines))).toEqual({ code, message });
    expect(await bench.rows("SELECT id FROM journal_entries")).toEqual([]);
  });

  it("reverses an entry once, with the reason in its memo, and never a reversal", async () => {
    expect(await post(pair, "  سحب   نقدي ")).toEqual({ id: 1, amount: 100 });
    expect(await act("reverseJournalEntry", { id: 1, reason: "خطأ" })).toEqual({
      id: 2,
      reverses: 1,
    });
    expect(await refusal(act("reverseJournalEntry", { id: 1, reason: "ثانية" }))).toEqual({
      code: "ALREADY_REVERSED",
      message: "عُكس هذا القيد من قبل",
    });
    expect(await refusal(act("reverseJournalEntry", { id: 2, reason: "x" }))).toEqual({
      code: "INVALID",
      message: "هذا قيد عكسي؛ لتصحيحه اكتب قيدًا جديدًا",
    });
    const journal = await act<any>("getJournal", {});
    expect(
      journal.entries.map((e: any) => [
        e.key,
        e.memo,
        e.manual,
        e.lines.map((l: any) => [l.key, l.debit, l.credit]),
      ]),
    ).toEqual([
      [
        "manual:2",
        "عكس القيد 1: خطأ",
        { id: 2, reverses: 1, reversed: false },
        [
          ["12", 0, 100],
          ["31", 100, 0],
        ],
      ],
      [
        "manual:1",
        "سحب نقدي",
        { id: 1, reverses: null, reversed: true },
        [
          ["12", 100, 0],
          ["31", 0, 100],
        ],
      ],
    ]);
    expect(
      await bench.rows(
        "SELECT action, entity_id, detail_json FROM audit_log WHERE action = 'journal_reverse'",
      ),
    ).toEqual([
      {
        action: "journal_reverse",
        entity_id: "1",
        detail_json: JSON.stringify({ reason: "خطأ", reversal_id: 2 }),
      },
    ]);
  });

  it("adds accounts with collapsed names and the next free codes, refusing a client's name", async () => {
    expect(await act("addAccount", { name: "  سلفة   الموظفين ", parent: "1" })).toEqual({
      code: "14",
      name: "سلفة الموظفين",
      parent: "1",
    });
    expect(await act("addAccount", { name: "ودائع", parent: "1" })).toMatchObject({ code: "15" });
    expect(await act("addAccount", { name: "قرض", parent: "2" })).toMatchObject({ code: "21" });
    expect(await refusal(act("addAccount", { name: "أبو  علي", parent: "5" }))).toEqual({
      code: "DUPLICATE",
      message: "يوجد حساب باسم «أبو علي»",
    });
    expect(await refusal(act("addAccount", { name: "x", parent: "13" }))).toEqual({
      code: "INVALID",
      message: "اختر تحت أي حساب رئيسي",
    });
    const { accounts } = await act<any>("getAccounts", {});
    expect(accounts.filter((a: any) => a.parent === "1").map((a: any) => a.key)).toEqual([
      "11",
      "12",
      "13",
      "14",
      "15",
    ]);
  });
});

describe("a sale's audit detail as it was stored", () => {
  // Sale rows are read by their total alone; any other shape must book as its whole text does.
  it.each<[string, string, number | null]>([
    ["a whole number", '{"number":1001,"total_minor":2500,"payment":"cash"}', 25],
    ["a number in a text", '{"total_minor":"2500"}', 25],
    ["a fraction", '{"total_minor":2500.5}', 25.005],
    ["a list of one number", '{"total_minor":[2500]}', 25],
    ["no total", '{"number":1001}', null],
    ["unreadable text", "{total_minor:2500", null],
    ["a list at the top", "[2500]", null],
  ])("%s: the statement and the kept totals book the same", async (_label, detail, debit) => {
    await insertInvoice(db, {
      id: "INV-1001-ODD",
      number: 1001,
      created_at: "2026-01-10T09:00:00.000Z",
      lines: [{ qty_milli: 1000, unit_price_minor: 2500 }],
    });
    await db.run(
      `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
       VALUES ('sale', 'invoice', 'INV-1001-ODD', 'U1', ?, '2026-01-10T09:00:00.000Z')`,
      [detail],
    );
    const statement = await act<any>("getAccountStatement", { account: "11" });
    expect(statement.rows.map((r: any) => [r.key, r.debit])).toEqual(
      debit === null ? [] : [["sale:INV-1001-ODD", debit]],
    );
    const { rows } = await act<any>("getTrialBalance", {});
    expect(rows.find((r: any) => r.key === "11")?.debit ?? null).toBe(debit);
  });
});
