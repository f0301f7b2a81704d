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

  it("downloads the BOM and the CSV text under the period's name", async () => {
    const rows = [{ id: "INV-1001-ABC", client: "@x", total: 1500.5, profit: 300, date: "d" }];
    const { asked, dbCall } = answering(async () => rows);
    const saved: Array<{ blob: Blob; name: string }> = [];
    const download = (blob: Blob, name: string) => saved.push({ blob, name });
    await expect(exportInvoicesCsv(dbCall, MARCH, download)).resolves.toBeNull();
    expect(asked).toEqual([["exportInvoices", { from_day: "2026-03-01", to_day: "2026-03-31" }]]);
    expect(saved.map(({ name, blob }) => [name, blob.type])).toEqual([
      ["dafrel-invoices-2026-03.csv", "text/csv;charset=utf-8"],
    ]);
    const bytes = new Uint8Array(await saved[0].blob.arrayBuffer());
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.subarray(3))).toBe(
      '"id","client","total","profit","date"\n"INV-1001-ABC","\'@x","1500.5","300","d"',
    );
  });

  it.each([
    ["no invoices", async () => [], "لا فواتير في هذه الفترة"],
    [
      "a refusal",
      async () => Promise.reject(new ApiError("التاريخ غير صحيح", 400)),
      "التاريخ غير صحيح",
    ],
    ["a failure without text", async () => Promise.reject(new Error("")), "تعذّر التصدير"],
  ])("answers the error to show for %s and downloads nothing", async (_case, answer, text) => {
    const { dbCall } = answering(answer);
    const saved: string[] = [];
    await expect(exportInvoicesCsv(dbCall, MARCH, (_b, name) => saved.push(name))).resolves.toBe(
      text,
    );
    expect(saved).toEqual([]);
  });
});
