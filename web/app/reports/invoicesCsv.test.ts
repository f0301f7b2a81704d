import { describe, expect, it } from "vitest";
import type { DbCall } from "../products/productsPageProps";
import { ApiError } from "../../boot/callErrors";
import { exportInvoicesCsv, invoicesFileName, type ExportPeriod } from "./invoicesCsv";

const MARCH: ExportPeriod = { period: "month", from_day: "2026-03-01", to_day: "2026-03-31" };

describe("invoicesFileName", () => {
  it.each<[ExportPeriod, string]>([
    [MARCH, "dafrel-invoices-2026-03.csv"],
    [
      { period: "day", from_day: "2026-03-14", to_day: "2026-03-14" },
      "dafrel-invoices-2026-03-14.csv",
    ],
    [
      { period: "week", from_day: "2026-03-14", to_day: "2026-03-20" },
      "dafrel-invoices-2026-03-14_2026-03-20.csv",
    ],
  ])("%j is saved as %s", (period, name) => {
    expect(invoicesFileName(period)).toBe(name);
  });
});

describe("exportInvoicesCsv", () => {
  const answering = (answer: () => Promise<unknown>) => {
    const asked: unknown[] = [];
    const dbCall = (async (action: string, payload: unknown) => {
      asked.push([action, payload]);
      return answer();
    }) as unknown as DbCall;
    return { asked, dbCall };
  };

  it("saves the BOM and the CSV text under the period's name and answers where", async () => {
    const rows = [{ id: "INV-1001-ABC", client: "@x", total: 1500.5, profit: 300, date: "d" }];
    const { asked, dbCall } = answering(async () => rows);
    const saved: Array<{ bytes: Uint8Array; name: string }> = [];
    const save = async (bytes: Uint8Array, name: string) => {
      saved.push({ bytes, name });
      return "/home/shop/dafrel-invoices-2026-03.csv";
    };
    await expect(exportInvoicesCsv(dbCall, MARCH, save)).resolves.toEqual({
      saved: "/home/shop/dafrel-invoices-2026-03.csv",
    });
    expect(asked).toEqual([["exportInvoices", { from_day: "2026-03-01", to_day: "2026-03-31" }]]);
    expect(saved.map(({ name }) => name)).toEqual(["dafrel-invoices-2026-03.csv"]);
    const { bytes } = saved[0];
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.subarray(3))).toBe(
      '"id","client","total","profit","date"\n"INV-1001-ABC","\'@x","1500.5","300","d"',
    );
  });

  it("answers a cancelled save dialog as such", async () => {
    const { dbCall } = answering(async () => [{ id: "INV-1" }]);
    await expect(exportInvoicesCsv(dbCall, MARCH, async () => null)).resolves.toEqual({
      cancelled: true,
    });
  });

  it.each([
    ["no invoices", async () => [], "لا فواتير في هذه الفترة"],
    [
      "a refusal",
      async () => Promise.reject(new ApiError("التاريخ غير صحيح", 400)),
      "التاريخ غير صحيح",
    ],
    ["a failure without text", async () => Promise.reject(new Error("")), "تعذّر التصدير"],
  ])("answers the error to show for %s and saves nothing", async (_case, answer, text) => {
    const { dbCall } = answering(answer);
    const saved: string[] = [];
    const save = async (_bytes: Uint8Array, name: string) => {
      saved.push(name);
      return name;
    };
    await expect(exportInvoicesCsv(dbCall, MARCH, save)).resolves.toEqual({ failure: text });
    expect(saved).toEqual([]);
  });
});
