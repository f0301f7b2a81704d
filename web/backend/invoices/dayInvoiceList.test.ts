import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { businessDayStart } from "../../domain/dates";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { createDbHandle, type HostInvoke } from "../../storage/dbHandle";
import type { DbHandle } from "../../storage/dbHandle.types";
import { migrate } from "../../storage/migrate";
import { useHostDriver, writeFromAnotherConnection } from "../../test/hostDriver";
import { changeBench, NOW, seedShop } from "../../test/invoiceChangeFixture";
import { insertInvoice, insertUser } from "../../test/salesFixture";
import { readDayStartMinute } from "../shop/readShopSettings";
import type { InvoicePage } from "./invoiceQueries";

const driver = useHostDriver();
let db: DbHandle;
let path: string;
let opened = 0;
/** Invoice rows the host answered since the count was last cleared. */
let invoiceRowsRead = 0;
const bench = changeBench(() => db);
const { act, sell, returnAt } = bench;

/** A handle on `path` that counts the invoice rows each answer of the host carries. */
async function openCounted(file: string): Promise<DbHandle> {
  await driver.invoke("db_open", { path: file });
  const counting: HostInvoke = async <T>(cmd: string, args?: Record<string, unknown>) => {
    const answer = await driver.invoke<T>(cmd, args);
    if (cmd === "db_all" && Array.isArray(answer))
      invoiceRowsRead += answer.filter((row) => "extra_json" in row && "number" in row).length;
    return answer;
  };
  return createDbHandle(counting);
}

const yesterday = (id: string, number: number, hour: number) =>
  insertInvoice(db, {
    id,
    number,
    created_at: `2026-02-28T${String(hour).padStart(2, "0")}:00:00.000Z`,
    created_by: "U2",
    lines: [{ name: "خبز", qty_milli: 1000, unit_price_minor: 500 }],
  });

beforeEach(async () => {
  path = join(driver.dataDir, `day-invoices-${process.pid}-${++opened}.db`);
  db = await openCounted(path);
  await migrate(db);
  await seedShop(db);
  await insertUser(db, "U2", "ليلى");
  for (const [i, hour] of [9, 11, 13, 15, 17, 19].entries())
    await yesterday(`OLD-${i}`, i + 1, hour);
  await sell("INV-1001-AAA", [{ product_id: "A", qty: 2, price: 100 }]);
  await sell("INV-1002-BBB", [
    { product_id: "B", qty: 1, price: 50 },
    { product_id: "M", qty: 1, price: 200 },
  ]);
  await sell("INV-1003-CCC", [{ product_id: "A", qty: 1, price: 100 }], { payment: "debt" });
});

let now = NOW;
const dayList = async (limit: number) =>
  (await act<InvoicePage>("listInvoices", { limit, today: true }, { now: () => now })).invoices;

/** The same list cut from every invoice not dated ahead, as the data load's list is defined. */
async function fullRead(limit: number): Promise<InvoiceRecord[]> {
  const all = (await act<InvoiceRecord[]>("getInvoices")).filter(
    (invoice) => invoice.created_at <= now,
  );
  const mark = businessDayStart(now, await readDayStartMinute(db));
  const today = all.filter((invoice) => invoice.created_at >= mark).length;
  return all.slice(0, Math.max(limit, today));
}

interface Change {
  name: string;
  /** Before the first answer: invoices the change leaves alone. */
  before?: () => Promise<unknown>;
  change: () => Promise<unknown>;
  /** Ids of the invoices the change touched: every other record is the one answered before. */
  touched: string[];
  /** More invoices changed than the list holds: the list is read afresh, and no more. */
  afresh?: boolean;
}

const movedBack = (ids: string[]) =>
  db.run(
    "UPDATE invoices SET created_at = '2026-02-27T10:00:00.000Z' WHERE id IN (SELECT value FROM json_each(?))",
    [JSON.stringify(ids)],
  );

/** Writes the cashier as a linked till's pull does, every user each time. */
const restateCashier = (name: string) =>
  db.run(
    `INSERT INTO users (id, name, role, pin_salt, pin_hash, created_at)
     SELECT id, ?, role, pin_salt, pin_hash, created_at FROM users WHERE id = 'U2'
     ON CONFLICT(id) DO UPDATE SET name = excluded.name`,
    [name],
  );

const amend = (id: string, qty: number) =>
  act("amendInvoice", { id, items: [{ product_id: "A", qty, price: 100 }] });

const changes: Change[] = [
  {
    name: "a new sale",
    change: () => sell("INV-1004-DDD", [{ product_id: "B", qty: 3, price: 50 }]),
    touched: ["INV-1004-DDD"],
  },
  {
    name: "a void",
    change: () =>
      act("mutateInvoice", { id: "INV-1002-BBB", action: "void", upd: { void_reason: "خطأ" } }),
    touched: ["INV-1002-BBB"],
  },
  {
    name: "a return",
    change: () => returnAt("INV-1002-BBB", 0, 1),
    touched: ["INV-1002-BBB"],
  },
  {
    name: "an amendment",
    change: () => amend("INV-1001-AAA", 3),
    touched: ["INV-1001-AAA", "INV-1001-AAA-2"],
  },
  {
    name: "an amendment, a void, a return and a new sale together",
    before: () => sell("INV-1004-DDD", [{ product_id: "B", qty: 2, price: 50 }]),
    change: async () => {
      await amend("INV-1001-AAA", 4);
      await act("mutateInvoice", {
        id: "INV-1003-CCC",
        action: "void",
        upd: { void_reason: "خطأ" },
      });
      await returnAt("INV-1002-BBB", 1, 1);
      await sell("INV-1005-EEE", [{ product_id: "M", qty: 2, price: 200 }]);
    },
    touched: ["INV-1001-AAA", "INV-1001-AAA-2", "INV-1003-CCC", "INV-1002-BBB", "INV-1005-EEE"],
  },
  {
    name: "the cashier renamed",
    change: () => db.run("UPDATE users SET name = 'ليلى الجديدة' WHERE id = 'U2'"),
    touched: ["OLD-0", "OLD-1", "OLD-2", "OLD-3", "OLD-4", "OLD-5"],
    afresh: true,
  },
  {
    name: "the cashier renamed, then renamed again by an upsert as a linked till's pull writes users",
    change: async () => {
      await db.run("UPDATE users SET name = 'ليلى الجديدة' WHERE id = 'U2'");
      await restateCashier("ليلى س.");
    },
    touched: ["OLD-0", "OLD-1", "OLD-2", "OLD-3", "OLD-4", "OLD-5"],
    afresh: true,
  },
  {
    name: "a linked till's pull writing the cashier's name unchanged",
    change: () => restateCashier("ليلى"),
    touched: [],
  },
  {
    // Older than every kept invoice at either limit: it cannot enter the list, so it is not read.
    name: "a return on an invoice of the day before, older than the list",
    change: () => returnAt("OLD-0", 0, 1),
    touched: [],
  },
];

describe("the day's invoices kept between answers", () => {
  describe.each([2, 5])("with a limit of %i", (limit) => {
    it.each(changes)("$name reaches the list, which reads only what changed", async (step) => {
      now = NOW;
      await step.before?.();
      const first = await dayList(limit);
      expect(JSON.stringify(first)).toBe(JSON.stringify(await fullRead(limit)));
      await step.change();

      invoiceRowsRead = 0;
      const second = await dayList(limit);
      const read = invoiceRowsRead;
      expect(JSON.stringify(second)).toBe(JSON.stringify(await fullRead(limit)));
      if (step.afresh) {
        expect(read).toBeLessThanOrEqual(second.length + 1);
        return;
      }
      expect(read).toBeLessThanOrEqual(step.touched.length);
      const before = new Map(first.map((record) => [record.id, record]));
      for (const record of second)
        if (!step.touched.includes(record.id)) expect(record).toBe(before.get(record.id));
    });
  });

  it("answers the same array while nothing changed", async () => {
    now = NOW;
    const first = await dayList(2);
    invoiceRowsRead = 0;
    expect(await dayList(2)).toBe(first);
    expect(invoiceRowsRead).toBe(0);
  });

  interface WholeCase {
    name: string;
    change: () => Promise<unknown>;
    limit: number;
  }
  // Changes the kept list cannot follow from the changed rows: each answer reads anew.
  const wholeCases: WholeCase[] = [
    {
      // Kept, the old invoice would fill the answer's end once the kept ones moved out.
      name: "an invoice dated before the kept ones, then kept ones dated back",
      change: async () => {
        await insertInvoice(db, {
          id: "LATE-1",
          number: 90,
          created_at: "2026-02-28T10:00:00.000Z",
          lines: [{ name: "شاي", qty_milli: 1000, unit_price_minor: 300 }],
        });
        await dayList(5);
        await movedBack(["OLD-5"]);
      },
      limit: 5,
    },
    {
      name: "kept invoices dated back out of the kept ones",
      change: () => movedBack(["OLD-5", "OLD-4"]),
      limit: 5,
    },
    {
      name: "the next business day",
      change: async () => {
        now = "2026-03-02T09:00:00.000Z";
      },
      limit: 2,
    },
    {
      name: "a write by another connection",
      change: () =>
        writeFromAnotherConnection(
          driver,
          path,
          "UPDATE invoices SET notes = 'من جهاز آخر' WHERE id = 'INV-1002-BBB'",
        ),
      limit: 2,
    },
  ];

  it.each(wholeCases)("$name: answers what a full read answers", async ({ change, limit }) => {
    now = NOW;
    await dayList(limit);
    await change();
    expect(JSON.stringify(await dayList(limit))).toBe(JSON.stringify(await fullRead(limit)));
  });

  it("reads anew when an invoice of the day comes dated before every kept one", async () => {
    now = NOW;
    db = await openCounted(join(driver.dataDir, `day-invoices-${process.pid}-${++opened}.db`));
    await migrate(db);
    await seedShop(db);
    for (const id of ["INV-1001-AAA", "INV-1002-BBB", "INV-1003-CCC"])
      await sell(id, [{ product_id: "A", qty: 1, price: 100 }]);
    await dayList(2);
    await insertInvoice(db, {
      id: "EARLY-1",
      number: 90,
      created_at: "2026-03-01T08:00:00.000Z",
      lines: [{ name: "شاي", qty_milli: 1000, unit_price_minor: 300 }],
    });
    const list = await dayList(2);
    expect(list.map((record) => record.id)).toContain("EARLY-1");
    expect(JSON.stringify(list)).toBe(JSON.stringify(await fullRead(2)));
  });

  it("reads only the list after a history of 100,000 invoices moved in through this handle", async () => {
    now = NOW;
    const first = await dayList(5);
    // Three years of history with a line each, written as an import writes them: every one noted.
    await db.run(
      `WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 100000)
       INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct,
         vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at, extra_json)
       SELECT 'HIST-' || k, 100000 + k, 'posted', 'cash', 500, 0, 0, 0, 0, 0, 500, 200, 'U2',
         strftime('%Y-%m-%dT%H:%M:%fZ', julianday('2026-02-27') - 1095 + k * 1095.0 / 100000), '{}' FROM n`,
    );
    await db.run(
      `INSERT INTO invoice_lines (id, invoice_id, position, name, qty_milli, returned_qty_milli,
         unit_price_minor, unit_cost_minor, modifiers_json)
       SELECT 'L-' || id, id, 0, 'خبز', 1000, 0, 500, 300, '[]' FROM invoices WHERE id LIKE 'HIST-%'`,
    );
    const [{ noted }] = await db.all<{ noted: number }>(
      "SELECT COUNT(*) AS noted FROM temp.dafrel_changed_invoices",
    );
    expect(noted).toBe(100_000);

    invoiceRowsRead = 0;
    const list = await dayList(5);
    // The history is older than the list: the answer is the one before, read once afresh.
    expect(list.map((record) => record.id)).toEqual(first.map((record) => record.id));
    expect(invoiceRowsRead).toBeLessThanOrEqual(list.length + 1);
    invoiceRowsRead = 0;
    expect(await dayList(5)).toBe(list);
    expect(invoiceRowsRead).toBe(0);
  });

  interface ClockCase {
    name: string;
    /** Before the first answer, at NOW. */
    before: () => Promise<unknown>;
    /** The clock of the second answer, and what happens before it. */
    later: string;
    change?: () => Promise<unknown>;
    /** The ids the second answer leads with. */
    leads: string[];
  }
  const ahead = (id: string, number: number, created_at: string) =>
    insertInvoice(db, {
      id,
      number,
      created_at,
      lines: [{ name: "شاي", qty_milli: 1000, unit_price_minor: 300 }],
    });
  const clockCases: ClockCase[] = [
    {
      name: "sales made a year ahead, the clock set right, a new sale",
      before: async () => {
        for (const [i, id] of ["AHEAD-1", "AHEAD-2", "AHEAD-3"].entries())
          await sell(id, [{ product_id: "A", qty: 1, price: 100 }], {
            created_at: `2027-03-01T0${i + 1}:00:00.000Z`,
          });
      },
      later: "2026-03-01T10:00:00.000Z",
      change: () =>
        sell("INV-1004-DDD", [{ product_id: "B", qty: 1, price: 50 }], {
          created_at: "2026-03-01T09:30:00.000Z",
        }),
      leads: ["INV-1004-DDD", "INV-1003-CCC"],
    },
    {
      name: "an invoice dated later today, then the clock passing it",
      before: () => ahead("LATER-1", 95, "2026-03-01T09:20:00.000Z"),
      later: "2026-03-01T09:30:00.000Z",
      leads: ["LATER-1", "INV-1003-CCC"],
    },
    {
      name: "the clock set back past the day's sales",
      before: async () => undefined,
      later: "2026-03-01T08:00:00.000Z",
      leads: ["OLD-5", "OLD-4"],
    },
  ];

  it.each(clockCases)("$name: the list holds no invoice dated ahead", async (step) => {
    await step.before();
    now = NOW;
    expect(JSON.stringify(await dayList(2))).toBe(JSON.stringify(await fullRead(2)));
    now = step.later;
    await step.change?.();
    const list = await dayList(2);
    expect(list.slice(0, step.leads.length).map((record) => record.id)).toEqual(step.leads);
    expect(JSON.stringify(list)).toBe(JSON.stringify(await fullRead(2)));
  });

  it("starts over on a new handle of the same file", async () => {
    now = NOW;
    await dayList(2);
    const again = await openCounted(path);
    await again.run("UPDATE invoices SET notes = 'بعد' WHERE id = 'INV-1003-CCC'");
    db = again;
    expect(JSON.stringify(await dayList(2))).toBe(JSON.stringify(await fullRead(2)));
  });

  it("hands out frozen records, so no caller can change a later answer", async () => {
    now = NOW;
    const [record] = await dayList(2);
    expect(() => {
      (record as { total: number }).total = 1;
    }).toThrow(TypeError);
    expect(() => (record.items as unknown[]).push({})).toThrow(TypeError);
  });
});
