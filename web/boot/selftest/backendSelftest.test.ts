// The backend self test against a real backend (real host commands, real SQLite) and a loopback
// network printer; the result file and the window close are recorded.
import { afterEach, describe, expect, it } from "vitest";
import type { MonoBitmap } from "../../domain/printing/escpos";
import {
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
} from "../../backend/testing/backendHarness";
import { startLoopbackPrinter, type LoopbackPrinter } from "../../test/loopbackPrinter";
import { runSelftest, type SelftestHost, type SelftestResult } from "./backendSelftest";

const PREVIEW_PNG = "iVBORw0KGgoAAAANSUhEUg==";

// The test runner has no canvas; an 80 mm receipt of 400 dots stands in for the drawing.
async function renderReceipt() {
  const mono: MonoBitmap = {
    data: new Uint8Array(72 * 400).fill(0x0f),
    bytesPerRow: 72,
    height: 400,
  };
  return { png_base64: PREVIEW_PNG, mono };
}

const ALL_STEPS = [
  "no data before sign-in",
  "owner setup",
  "product added",
  "sale saved",
  "double submit is one invoice",
  "stock deducted once",
  "void needs a reason",
  "verified backup written",
  "second sale",
  "restore from backup",
  "restore signs out",
  "sign in after restore",
  "state equals snapshot",
  "printer configured",
  "receipt rendered at 80mm",
  'printed to network printer {"printed":true}',
  "lists CUPS printers",
  "drawer configured on a CUPS printer",
  expect.stringMatching(/^drawer command goes to CUPS as RAW \(تعذّر فتح الطابعة.*\)$/),
  "printer back to network",
  "order held",
  "held order resumed once",
  "exchange rate set",
  "dollar product added",
  "new exchange rate re-prices dollar items (72,750 → 73,000)",
  "invoice edited into INV-1-2, difference 35,000",
  "edit moved stock by the difference only",
  "original kept on record as amended",
  "cashier sign in",
  "cashier cannot void",
];

let printer: LoopbackPrinter | null = null;
afterEach(async () => {
  await printer?.close();
  printer = null;
});

interface Recorded {
  host: SelftestHost;
  written: Array<{ path: string; result: SelftestResult }>;
  closed: () => boolean;
}

function recordingHost(writeFails = false): Recorded {
  const written: Recorded["written"] = [];
  let destroyed = false;
  return {
    written,
    closed: () => destroyed,
    host: {
      async invoke(cmd, args) {
        expect(cmd).toBe("fs_write_text");
        if (writeFails) throw "تعذّر حفظ الملف";
        written.push({ path: String(args.path), result: JSON.parse(String(args.text)) });
        return null;
      },
      async shell(cmd) {
        expect(cmd).toBe("window.destroy");
        destroyed = true;
        return null;
      },
    },
  };
}

async function run(test: TestBackend, recorded: Recorded) {
  printer = await startLoopbackPrinter();
  // Time moves between calls as it does in the program, so snapshots get names of their own.
  const invoke = (op: string, payload?: unknown) => {
    test.clock.now += 1000;
    return test.invoke(op, payload);
  };
  await runSelftest(invoke, "/data/./shop/", printer.port, recorded.host);
}

describe("the backend self test", () => {
  it("passes all thirty steps on a fresh installation, prints once and closes the window", async () => {
    const test = await startTestBackend({ renderReceipt });
    const recorded = recordingHost();
    await run(test, recorded);

    expect(recorded.written).toHaveLength(1);
    const [{ path, result }] = recorded.written;
    expect(path).toBe("/data/shop/selftest.json");
    expect(result).toEqual({ ok: true, steps: ALL_STEPS, preview_png: PREVIEW_PNG });
    expect(recorded.closed()).toBe(true);

    const [job] = await printer!.waitForJobs(1);
    expect([...job.slice(0, 2)]).toEqual([0x1b, 0x40]);
    expect(printer!.jobs).toHaveLength(1);

    // What the run left: the restored first sale amended, the second sale gone with the restore.
    const invoices = await test.query<{ id: string; status: string }>(
      "SELECT id, status FROM invoices ORDER BY id",
    );
    expect(invoices.map((row) => row.id)).toEqual(["INV-1", "INV-1-2"]);
  });

  it("stops at the setup on a data folder that already has a shop, and still closes", async () => {
    const test = await startSetUpBackend({}, { renderReceipt });
    await test.invoke("auth.logout");
    const recorded = recordingHost();
    await run(test, recorded);

    expect(recorded.written.map((entry) => entry.result)).toEqual([
      { ok: false, steps: ["no data before sign-in"], error: "FAILED: owner setup" },
    ]);
    expect(recorded.closed()).toBe(true);
    expect(printer!.jobs).toHaveLength(0);
  });

  it("closes the window even when the result file cannot be written", async () => {
    const test = await startSetUpBackend({}, { renderReceipt });
    const recorded = recordingHost(true);
    await run(test, recorded);
    expect(recorded.written).toHaveLength(0);
    expect(recorded.closed()).toBe(true);
  });
});
