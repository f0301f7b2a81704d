import { describe, expect, it, vi } from "vitest";
import type { ProgressReport } from "../progress";
import { OWNER_PIN, startSetUpBackend } from "../testing/backendHarness";
import { legacyFile } from "../testing/importTesting";
import { salePayload } from "../../test/postingFixture";

async function shopWithFile(text: string | null, progress: ProgressReport[] = []) {
  const test = await startSetUpBackend({}, { onProgress: (report) => progress.push(report) });
  const path = `${test.driver.dataDir}/old-export.json`;
  if (text !== null) await test.driver.invoke("fs_write_text", { path, text });
  vi.spyOn(test.platform, "pickFile").mockResolvedValue(text === null ? null : path);
  const backups = async () => (await test.call("listBackups", {})).internal.length;
  return { ...test, backups };
}

describe("importLegacy", () => {
  it("takes a backup, imports the file and answers the shop's name and counts", async () => {
    const file = legacyFile({
      products: [{ id: "P1", name: "شاي", sell: 5 }],
      invoices: [{ id: "I1" }],
    });
    const test = await shopWithFile("\uFEFF" + JSON.stringify(file));
    expect(await test.invoke("importLegacy")).toEqual({
      ok: true,
      data: {
        shop: "بقالة السلام",
        stats: { products: 1, clients: 0, invoices: 1, voided: 0, debt_txns: 0, expenses: 0 },
      },
    });
    expect(await test.backups()).toBe(1);
    expect(await test.query("SELECT number FROM invoices")).toEqual([{ number: 1001 }]);
    expect(test.platform.pickFile).toHaveBeenCalledWith("اختر ملف بيانات Dafrel القديم", ["json"]);
  });

  it("says how far it has come: the backup, then each kind of record", async () => {
    const products = Array.from({ length: 600 }, (_, i) => ({ id: `P${i}`, name: `صنف ${i}` }));
    const progress: ProgressReport[] = [];
    const test = await shopWithFile(
      JSON.stringify(legacyFile({ products, invoices: [{ id: "I1" }, { id: "I2" }] })),
      progress,
    );
    await test.call("importLegacy", {});
    const steps = progress.map(({ op, step, done, total }) => {
      expect(op).toBe("importLegacy");
      return done === undefined ? step : `${step} ${done}/${total}`;
    });
    expect(steps).toEqual([
      "backup",
      "products 0/600",
      "products 250/600",
      "products 500/600",
      "products 600/600",
      "clients 0/0",
      "invoices 0/2",
      "invoices 2/2",
      "debt_txns 0/0",
      "debt_txns 0/0",
      "expenses 0/0",
    ]);
  });

  it.each([
    ["no file chosen", null, { ok: true, data: null }, 0],
    ["an empty file", "", { ok: false, code: "INVALID_FILE", message: "تعذّرت قراءة الملف" }, 0],
    [
      "a file of another version",
      JSON.stringify(legacyFile({ version: "1" })),
      { ok: false, code: "INVALID_FILE", message: "الملف ليس ملف تصدير من Dafrel" },
      0,
    ],
  ])("%s: nothing is backed up or written", async (_case, text, answer, backups) => {
    const test = await shopWithFile(text);
    expect(await test.invoke("importLegacy")).toEqual(answer);
    expect(await test.backups()).toBe(backups);
  });

  it("refuses a shop that already sells after the backup was taken", async () => {
    const test = await shopWithFile(JSON.stringify(legacyFile()));
    await test.call("db", { action: "insertProduct", payload: { name: "قديم" } });
    expect(await test.invoke("importLegacy")).toMatchObject({ ok: false, code: "NOT_EMPTY" });
    expect(await test.backups()).toBe(1);
    expect(await test.query("SELECT key FROM settings WHERE key = 'legacy_import'")).toEqual([]);
  });

  /** importLegacy started with its file dialog held open until `choose` is called. */
  async function withDialogOpen(test: Awaited<ReturnType<typeof shopWithFile>>) {
    let choose: (chosen: string | null) => void = () => undefined;
    let opened: () => void = () => undefined;
    const dialogOpen = new Promise<void>((resolve) => (opened = resolve));
    vi.mocked(test.platform.pickFile).mockImplementation(() => {
      opened();
      return new Promise((resolve) => (choose = resolve));
    });
    const answer = test.invoke("importLegacy");
    await dialogOpen;
    return { answer, choose: () => choose(`${test.driver.dataDir}/old-export.json`) };
  }

  it("answers a sale while its file dialog is open; the file then meets a shop that sells", async () => {
    const test = await shopWithFile(JSON.stringify(legacyFile()));
    const importing = await withDialogOpen(test);
    const sale = salePayload("SALE-1", [{ product_id: null, name: "شاي", qty: 1, price: 5 }]);
    await expect(
      test.invoke("db", { action: "completeSaleFast", payload: sale }),
    ).resolves.toMatchObject({ ok: true });
    importing.choose();
    expect(await importing.answer).toMatchObject({ ok: false, code: "NOT_EMPTY" });
    expect(await test.backups()).toBe(1);
  });

  it("imports nothing when the owner signed out while the dialog was open", async () => {
    const test = await shopWithFile(JSON.stringify(legacyFile()));
    const importing = await withDialogOpen(test);
    await test.call("auth.logout", {});
    importing.choose();
    expect(await importing.answer).toMatchObject({ ok: false, code: "FORBIDDEN" });
    await test.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
    expect(await test.backups()).toBe(0);
    expect(await test.query("SELECT key FROM settings WHERE key = 'legacy_import'")).toEqual([]);
  });

  it("is the owner's: a cashier is refused before any file is asked for", async () => {
    const test = await shopWithFile(JSON.stringify(legacyFile()));
    const cashier = await test.call("auth.addCashier", { name: "ليلى", pin: "5678" });
    await test.call("auth.logout", {});
    await test.call("auth.login", { user_id: cashier.id, pin: "5678" });
    expect(await test.invoke("importLegacy")).toMatchObject({ ok: false, code: "FORBIDDEN" });
    expect(test.platform.pickFile).not.toHaveBeenCalled();
  });
});
