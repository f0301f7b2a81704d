// On a linked till a receipt may name an invoice that only the main till has. The read from the
// main till is the one stand-in here (till links come with their own area); the queues, the
// database, the configuration file and the network printer are real.
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { createPlatform } from "../../boot/platform";
import { useHostDriver } from "../../test/hostDriver";
import { startLoopbackPrinter } from "../../test/loopbackPrinter";
import { openMigratedDatabase } from "../../test/testDatabase";
import { createDeviceConfigStore } from "../deviceConfig";
import { createInvoker } from "../invoker";
import type { OperationEnv, OperationHandler } from "../operations/operationEnv";
import { createBackendQueues } from "../queues/backendQueues";
import { createSession } from "../session/session";
import type { PublicUser } from "../session/userRecords";
import { printOperations } from "./printOperations";
import { savePrinterConfig } from "./printerConfig";
import type { ReceiptDocument } from "./receipt/receiptDocument";

const driver = useHostDriver();

const MAIN_ONLY_INVOICE = {
  id: "INV-2001-M4N",
  number: 2001,
  items: [{ name: "قهوة", qty: 1, price: 5000 }],
  total: 5000,
  payment: "cash",
};

async function linkedTill(mainTillHas: boolean) {
  const db = await openMigratedDatabase(driver);
  const rendered: ReceiptDocument[] = [];
  const image = { data: new Uint8Array(72 * 4).fill(0xf0), bytesPerRow: 72, height: 4 };
  const platform = {
    ...(await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("لا نوافذ") })),
    renderReceipt: async (document: ReceiptDocument) => {
      rendered.push(document);
      return { png_base64: "", mono: image };
    },
  };
  const queues = createBackendQueues();
  const session = createSession(db, () => Date.UTC(2026, 2, 1));
  await session.setup({ shop_name: "فرع الجسر", name: "سامر", pin: "1234" });
  const deviceConfig = createDeviceConfigStore(
    platform.fs,
    join(driver.dataDir, `device-config-${Date.now()}.json`),
    queues.configQueue,
  );
  const printer = await startLoopbackPrinter();
  await savePrinterConfig(deviceConfig, { mode: "network", host: "127.0.0.1", port: printer.port });

  const mainTillCalls: Array<{
    action: string;
    payload: unknown;
    user: PublicUser;
    mainQueueFree: boolean;
  }> = [];
  // What the print operations read of their environment; the rest belongs to other areas.
  const env: Pick<
    OperationEnv,
    "session" | "platform" | "queues" | "deviceConfig" | "isLinkedTill" | "mainTillAction" | "now"
  > = {
    session,
    now: () => Date.UTC(2026, 2, 1),
    platform,
    queues,
    deviceConfig,
    isLinkedTill: () => true,
    async mainTillAction(action, payload, user) {
      // Were the main queue still held by the first phase, this job could not start.
      const mainQueueFree = await Promise.race([
        queues.mainQueue(async () => true),
        new Promise<boolean>((resolve) => setTimeout(() => resolve(false), 1000)),
      ]);
      mainTillCalls.push({ action, payload, user, mainQueueFree });
      return mainTillHas ? MAIN_ONLY_INVOICE : null;
    },
  };
  const operations = new Map<string, OperationHandler>(Object.entries(printOperations));
  const invoke = createInvoker({
    lookup: (name) => {
      const handler = operations.get(name);
      return handler && ((payload) => handler(payload, env as OperationEnv));
    },
    mainQueue: queues.mainQueue,
    mainBackLane: queues.mainBackLane,
    backLane: new Set(),
    mainOnly: new Set(),
    isLinkedTill: () => true,
    isShuttingDown: () => false,
    onUnexpected: (op, error) => {
      throw new Error(`${op} failed unexpectedly: ${String(error)}`);
    },
  });
  return { invoke, printer, rendered, mainTillCalls };
}

describe("printing on a linked till", () => {
  it("reads an invoice the till lacks from the main till, off the main queue, then prints it", async () => {
    const till = await linkedTill(true);
    await expect(
      till.invoke("print.invoice", { invoice_id: MAIN_ONLY_INVOICE.id }),
    ).resolves.toEqual({ ok: true, data: { printed: true } });
    expect(till.mainTillCalls).toEqual([
      {
        action: "getInvoice",
        payload: { id: MAIN_ONLY_INVOICE.id },
        user: expect.objectContaining({ name: "سامر", role: "owner" }),
        mainQueueFree: true,
      },
    ]);
    expect(till.rendered[0]).toMatchObject({
      invoice: MAIN_ONLY_INVOICE,
      shop: { name: "فرع الجسر" },
      options: { cashier: "سامر" },
    });
    const [job] = await till.printer.waitForJobs(1);
    expect(Array.from(job.subarray(0, 4))).toEqual([0x1b, 0x40, 0x1d, 0x76]);
    await till.printer.close();
  });

  it("answers NOT_FOUND when the main till has no such invoice either", async () => {
    const till = await linkedTill(false);
    await expect(till.invoke("print.afterSale", { invoice_id: "INV-404" })).resolves.toEqual({
      ok: false,
      code: "NOT_FOUND",
      message: "الفاتورة غير موجودة",
    });
    expect(till.mainTillCalls).toHaveLength(1);
    expect(till.rendered).toEqual([]);
    await till.printer.close();
  });
});
