import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { insertClientRow, insertInvoice, insertUser, voidInvoice } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { ExportedInvoice } from "./invoiceExport";

// The page and SQLite read local time in the same zone: Damascus, UTC+3 all year.
const ZONE = "Asia/Damascus";

describe("exportInvoices", () => {
  const driver = useHostDriver({ env: { TZ: ZONE } });
  let savedZone: string | undefined;
  beforeAll(() => {
    savedZone = process.env.TZ;
    process.env.TZ = ZONE;
  });
  afterAll(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });

  let db: DbHandle;
  let number = 1000;
  const exportRows = (payload: Record<string, unknown>) =>
    runAction(db, "exportInvoices", payload, { user_id: "OWNER" }) as Promise<ExportedInvoice[]>;
  const ids = async (payload: Record<string, unknown>) =>
    (await exportRows(payload)).map((row) => row.id);
  const sale = (id: string, createdAt: string, extra: Record<string, unknown> = {}) =>
    insertInvoice(db, {
      id,
      number: ++number,
      created_at: createdAt,
      lines: [{ name: "صنف", qty_milli: 1500, unit_price_minor: 100_033, unit_cost_minor: 80_000 }],
      ...extra,
    });

  beforeEach(async () => {
    db = await openMigratedDatabase(driver);
    await insertUser(db, "U1", "سامي");
    // Open 10:00 to 02:00: the business day starts at 06:00 local, 03:00 UTC.
    await db.run("INSERT INTO settings (key, value_json) VALUES ('shop', ?)", [
      JSON.stringify({ working_hours_start: "10:00", working_hours_end: "02:00" }),
    ]);
  });

  it("answers the rows of posted invoices in pounds with the stored or linked client", async () => {
    await insertClientRow(db, "C1", "أبو خالد");
    await sale("INV-A", "2026-03-10T09:00:00.000Z", { client_id: "C1" });
    await sale("INV-B", "2026-03-10T10:00:00.000Z", {
      client_id: "C1",
      extra: { client_name: "=خالد" },
    });
    await sale("INV-C", "2026-03-10T11:00:00.000Z");
    expect(await exportRows({ from_day: "2026-03-10", to_day: "2026-03-10" })).toEqual([
      { id: "INV-C", client: "", total: 1500.5, profit: 300.5, date: "2026-03-10T11:00:00.000Z" },
      {
        id: "INV-B",
        client: "=خالد",
        total: 1500.5,
        profit: 300.5,
        date: "2026-03-10T10:00:00.000Z",
      },
      {
        id: "INV-A",
        client: "أبو خالد",
        total: 1500.5,
        profit: 300.5,
        date: "2026-03-10T09:00:00.000Z",
      },
    ]);
  });

  it.each([
    ["stored on the invoice", { extra: { client_name: "a\u0000b" } }, "a\u0000b"],
    ["of the linked client", { client_id: "C-NUL" }, "أبو\u0000خالد"],
  ])("keeps a NUL inside the client's name %s", async (_case, fields, client) => {
    await insertClientRow(db, "C-NUL", "أبو\u0000خالد");
    await sale("INV-NUL", "2026-03-10T09:00:00.000Z", fields);
    expect(await exportRows({ from_day: "2026-03-10", to_day: "2026-03-10" })).toEqual([
      expect.objectContaining({ id: "INV-NUL", client }),
    ]);
  });

  it("keeps to the business days, leaves void invoices out and orders newest first, then by number", async () => {
    await sale("BEFORE", "2026-03-10T02:59:59.999Z"); // 05:59 local: still March 9
    await sale("FIRST", "2026-03-10T03:00:00.000Z"); // 06:00 local: March 10 begins
    await sale("LATE-NIGHT", "2026-03-11T02:30:00.000Z"); // 05:30 on the 11th: still March 10
    await sale("SAME-TIME-1", "2026-03-10T12:00:00.000Z");
    await sale("SAME-TIME-2", "2026-03-10T12:00:00.000Z");
    await sale("VOIDED", "2026-03-10T13:00:00.000Z");
    await voidInvoice(db, "VOIDED", "2026-03-10T14:00:00.000Z", "خطأ");
    await sale("NEXT-DAY", "2026-03-11T03:00:00.000Z");

    expect(await ids({ from_day: "2026-03-10", to_day: "2026-03-10" })).toEqual([
      "LATE-NIGHT",
      "SAME-TIME-2",
      "SAME-TIME-1",
      "FIRST",
    ]);
    expect(await ids({ from_day: "2026-03-11" })).toEqual(["NEXT-DAY"]);
    expect(await ids({ to_day: "2026-03-09" })).toEqual(["BEFORE"]);
    expect(await ids({})).toHaveLength(6);
    expect(await ids({ from_day: "2026-03-12", to_day: "2026-03-31" })).toEqual([]);
  });

  it.each([["2026-02-30"], ["2026-3-01"], ["yesterday"], [20260301]])(
    "refuses the day %s",
    async (day) => {
      await expect(refusalOf(exportRows({ from_day: day }))).resolves.toEqual({
        code: "INVALID",
        message: "التاريخ غير صحيح",
      });
    },
  );
});
