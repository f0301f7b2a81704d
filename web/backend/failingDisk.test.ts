// A disk that fails a flush, on the real host with a preloaded fault library: the envelope names
// it, the backup status and the support report say so until a write succeeds, and a backup's
// failure reads in Arabic instead of the system's English.
import { afterEach, expect, it } from "vitest";
import { DISK_FAILURE_MESSAGES, DISK_FAILURE_REASONS } from "../domain/diskFailures";
import { failingDisk, type FailingDisk } from "../test/diskFault";
import { startSetUpBackend, type TestBackend } from "./testing/backendHarness";

const disks: FailingDisk[] = [];
afterEach(() => disks.splice(0).forEach((disk) => disk.remove()));

const sale = (id: string, invoice: Record<string, unknown> = {}) => ({
  action: "completeSaleFast",
  payload: {
    invoice: {
      id,
      payment: "cash",
      created_at: new Date(Date.UTC(2026, 2, 1, 9)).toISOString(),
      ...invoice,
    },
    items: [{ product_id: "t", name: "شاي", qty: 2, price: 30 }],
    client: null,
    loyalty_client_upd: null,
    debt_txn: null,
  },
});

async function diskState(test: TestBackend) {
  const status = await test.call("backupStatus", {});
  const support = await test.call("support.report", {});
  return { status: status.disk_failure, report: support.report.disk, message: support.message };
}

async function shopOnFailingDisk() {
  const disk = failingDisk();
  disks.push(disk);
  const test = await startSetUpBackend(
    {},
    { driver: disk.host(), idleCheckpoints: false, idleLedgerFold: false },
  );
  await test.call("db", {
    action: "insertProduct",
    payload: { id: "t", code: "t", name: "شاي", sell: 30, unit: "قطعة", qty: 50 } as never,
  });
  return { disk, test };
}

it("names the failing disk in the answer, the status, the report and a backup's words until a write succeeds", async () => {
  const { disk, test } = await shopOnFailingDisk();
  expect(await diskState(test)).toMatchObject({ status: null, report: null });

  disk.fail();
  expect(await test.invoke("db", sale("INV-1001-AAA"))).toEqual({
    ok: false,
    code: "DISK_FAILING",
    message: DISK_FAILURE_MESSAGES.DISK_FAILING,
  });
  const failing = await diskState(test);
  expect(failing.status).toBe("failing");
  expect(failing.report).toEqual({ failure: "failing", at: expect.any(String) });
  expect(failing.message).toContain(DISK_FAILURE_REASONS.failing);

  const backup = await test.invoke("backupNow", {});
  expect(backup).toMatchObject({ ok: false, code: "BACKUP_FAILED" });
  const { message } = backup as { message: string };
  expect(message).toContain(DISK_FAILURE_REASONS.failing);
  expect(message).not.toMatch(/os error|I\/O/);
  expect((await test.call("backupStatus", {})).error).toBe(message);

  disk.mend();
  expect(await test.invoke("db", sale("INV-1001-AAA"))).toMatchObject({ ok: true });
  expect(await diskState(test)).toMatchObject({ status: null, report: null });
  expect(await test.query("SELECT count(*) AS n FROM invoices")).toEqual([{ n: 1 }]);
});

it("keeps a sale the disk failed until it is stored or refused, so a refused one never comes back", async () => {
  const { disk, test } = await shopOnFailingDisk();
  disk.fail();
  expect(await test.invoke("db", sale("INV-1001-BBB"))).toMatchObject({ code: "DISK_FAILING" });
  disk.mend();
  expect(await test.call("sales.unsure", {})).toMatchObject([
    { invoice_id: "INV-1001-BBB", in_books: false },
  ]);

  // Sent again, the offers no longer agree: refused and rolled back, so no longer unsure.
  const refused = await test.invoke("db", sale("INV-1001-BBB", { offers_minor: 500 }));
  expect(refused).toMatchObject({ ok: false, code: "OFFERS_CHANGED" });
  expect(await test.call("sales.unsure", {})).toEqual([]);
});
