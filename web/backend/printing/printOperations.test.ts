// The print operations through a real backend and the real host commands; the bytes of network
// jobs arrive at a listener on 127.0.0.1. Only the canvas renderer is a stand-in: it answers a
// fixed 1-bit image and records the documents it was asked to draw.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { createDbHandle } from "../../storage/dbHandle";
import { parseEscPos, rasterImage } from "../../test/escposParser";
import {
  silentLoopbackPort,
  startLoopbackPrinter,
  type LoopbackPrinter,
} from "../../test/loopbackPrinter";
import { insertInvoice, type FixtureInvoice } from "../../test/salesFixture";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { drawerKickBytes, type MonoBitmap } from "../../domain/printing/escpos";
import { MAX_RAW_PRINT_BYTES } from "./printOperations";
import { KICK_TOO_LATE, KICK_WINDOW_MS } from "./printJobs";
import type { PrinterConfig } from "./printerConfig";
import type { ReceiptDocument } from "./receipt/receiptDocument";

const printers: LoopbackPrinter[] = [];
afterEach(async () => {
  await Promise.all(printers.splice(0).map((printer) => printer.close()));
});

async function loopbackPrinter(port = 0) {
  const printer = await startLoopbackPrinter(port);
  printers.push(printer);
  return printer;
}

/** A 576-dot image of 300 rows: two raster bands, with a pattern that shows any byte moved. */
function fixedImage(): MonoBitmap {
  const bytesPerRow = 72;
  const height = 300;
  const data = new Uint8Array(bytesPerRow * height);
  for (let i = 0; i < data.length; i++) data[i] = (i * 31 + (i >> 7)) & 0xff;
  return { data, bytesPerRow, height };
}

const FAKE_PNG = "iVBORw0KGgoAAAANSUhEUg==";

function fakeRenderer() {
  const rendered: ReceiptDocument[] = [];
  const image = fixedImage();
  const hooks: { beforeRender?: () => Promise<void>; failWith?: string } = {};
  return {
    rendered,
    image,
    hooks,
    async render(document: ReceiptDocument) {
      rendered.push(document);
      await hooks.beforeRender?.();
      if (hooks.failWith) throw new Error(hooks.failWith);
      return { png_base64: FAKE_PNG, mono: image };
    },
  };
}

const SALE_ID = "INV-1001-K7Q";

function sale(more: Partial<FixtureInvoice> = {}): FixtureInvoice {
  return {
    id: SALE_ID,
    number: 1001,
    created_at: "2026-03-01T08:30:00.000Z",
    payment: "cash",
    lines: [{ name: "شاورما", qty_milli: 2000, unit_price_minor: 1_250_000 }],
    ...more,
  };
}

/** A set-up shop with its owner signed in, one posted sale and the given printer settings. */
async function printingShop(
  printer: Partial<PrinterConfig> = {},
  invoice: Partial<FixtureInvoice> = {},
) {
  const renderer = fakeRenderer();
  const test = await startSetUpBackend(
    {},
    { renderReceipt: (document) => renderer.render(document) },
  );
  await test.call("db", {
    action: "upsertShop",
    payload: { phone: "0933 123 456", footer: "أهلًا بكم" },
  });
  await insertInvoice(createDbHandle(test.driver.invoke), sale(invoice));
  if (Object.keys(printer).length > 0) await test.call("print.setConfig", printer);
  return { ...test, renderer };
}

async function asCashier(test: TestBackend) {
  const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
  await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
}

type JobKind = "kick" | "receipt";

function kindOf(job: Uint8Array): JobKind {
  const commands = parseEscPos(job);
  if (commands.some((command) => command.kind === "pulse")) return "kick";
  if (commands.some((command) => command.kind === "raster")) return "receipt";
  throw new Error("neither a kick nor a receipt");
}

/** Waits for the expected jobs, then a moment more so that a stray extra job would show. */
async function jobsAt(printer: LoopbackPrinter, count: number): Promise<JobKind[]> {
  await printer.waitForJobs(count);
  await new Promise((settle) => setTimeout(settle, 100));
  return printer.jobs.map(kindOf);
}

const FORBIDDEN = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };
const NOT_SIGNED_IN = { ok: false, code: "NOT_SIGNED_IN", message: "سجّل الدخول أولًا" };
const INTERNAL = { ok: false, code: "INTERNAL", message: "حدث خطأ غير متوقع. لم تُحفظ العملية." };

describe("print.invoice", () => {
  it("sends ESC @, the raster bands of the drawn receipt and the cut to a network printer", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({
      mode: "network",
      host: "127.0.0.1",
      port: printer.port,
      auto_print: false,
    });

    await expect(test.invoke("print.invoice", { invoice_id: SALE_ID })).resolves.toEqual({
      ok: true,
      data: { printed: true },
    });

    const [job] = await printer.waitForJobs(1);
    expect(Array.from(job.subarray(0, 2))).toEqual([0x1b, 0x40]);
    expect(Array.from(job.subarray(2, 10))).toEqual([0x1d, 0x76, 0x30, 0x00, 72, 0, 0x00, 0x01]);
    expect(Array.from(job.subarray(-7))).toEqual([0x1b, 0x64, 4, 0x1d, 0x56, 0x42, 0x00]);
    const commands = parseEscPos(job);
    expect(commands.map((command) => command.kind)).toEqual([
      "init",
      "raster",
      "raster",
      "feed",
      "cut",
    ]);
    expect(rasterImage(commands)).toEqual(test.renderer.image);

    const [document] = test.renderer.rendered;
    expect(document.invoice).toMatchObject({
      id: SALE_ID,
      number: 1001,
      total: 25000,
      payment: "cash",
    });
    expect(document.shop).toEqual({
      name: "بقالة الأمل",
      phone: "0933 123 456",
      footer: "أهلًا بكم",
    });
    expect(document.options).toEqual({ paper: 80, barcode: true, cashier: "سامر" });
  });

  it("ends without the cut when cutting is off and draws at the configured paper width", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({
      mode: "network",
      host: "127.0.0.1",
      port: printer.port,
      cut: false,
      paper: 58,
      barcode: false,
    });
    await test.call("print.invoice", { invoice_id: SALE_ID });
    const [job] = await printer.waitForJobs(1);
    expect(Array.from(job.subarray(-3))).toEqual([0x1b, 0x64, 4]);
    expect(test.renderer.rendered[0].options).toMatchObject({ paper: 58, barcode: false });
  });

  it.each([
    {
      case: "no printer chosen",
      printer: {},
      code: "PRINT_FAILED",
      message: "لم تُحدَّد طابعة بعد. اخترها من الإعدادات ← هذا الجهاز",
    },
    {
      case: "driver mode without a printer name",
      printer: { mode: "driver" },
      code: "PRINT_FAILED",
      message: "اختر الطابعة من الإعدادات",
    },
    {
      case: "network mode without an address",
      printer: { mode: "network", host: "  " },
      code: "PRINT_FAILED",
      message: "اكتب عنوان IP للطابعة",
    },
  ] as const)("fails with $code on $case, without drawing", async ({ printer, code, message }) => {
    const test = await printingShop(printer);
    await expect(test.invoke("print.invoice", { invoice_id: SALE_ID })).resolves.toEqual({
      ok: false,
      code,
      message,
    });
    expect(test.renderer.rendered).toEqual([]);
  });

  it("passes the host's own text on when the printer cannot be reached", async () => {
    const silent = await silentLoopbackPort();
    const network = await printingShop({ mode: "network", host: "127.0.0.1", port: silent });
    const unreachable = await network.invoke("print.invoice", { invoice_id: SALE_ID });
    expect(unreachable).toMatchObject({ ok: false, code: "PRINT_FAILED" });
    expect((unreachable as { message: string }).message).toMatch(/^تعذّر الاتصال بالطابعة: /);

    const driver = await printingShop({ mode: "driver", device_name: "لا توجد طابعة بهذا الاسم" });
    const missing = await driver.invoke("print.invoice", { invoice_id: SALE_ID });
    expect(missing).toMatchObject({ ok: false, code: "PRINT_FAILED" });
    expect((missing as { message: string }).message).toMatch(/^تعذّر فتح الطابعة: /);
  });

  it("answers NOT_FOUND for an unknown invoice and lets nobody print before signing in", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({ mode: "network", host: "127.0.0.1", port: printer.port });
    await expect(test.invoke("print.invoice", { invoice_id: "INV-9999-XXX" })).resolves.toEqual({
      ok: false,
      code: "NOT_FOUND",
      message: "الفاتورة غير موجودة",
    });
    await test.call("auth.logout", {});
    await expect(test.invoke("print.invoice", { invoice_id: SALE_ID })).resolves.toEqual(
      NOT_SIGNED_IN,
    );
    expect(await jobsAt(printer, 0)).toEqual([]);
  });
});

type Reach = "listening" | "silent" | "listening once drawing starts";

interface AfterSaleCase {
  case: string;
  printer: Partial<PrinterConfig>;
  payment?: FixtureInvoice["payment"];
  reach?: Reach;
  drawingFails?: string;
  invoiceId?: string;
  answer:
    | { ok: true; data: { printed: boolean; drawer: boolean } }
    | { ok: false; code: string; message: RegExp | string };
  jobs: JobKind[];
}

const network = { mode: "network" } as const;

describe("print.afterSale", () => {
  it.each<AfterSaleCase>([
    {
      case: "no printer: answered at once, the invoice not even read",
      printer: { drawer: true },
      invoiceId: "INV-9999-XXX",
      answer: { ok: true, data: { printed: false, drawer: false } },
      jobs: [],
    },
    {
      case: "cash with the drawer on: the kick first, then the receipt",
      printer: { ...network, drawer: true },
      answer: { ok: true, data: { printed: true, drawer: true } },
      jobs: ["kick", "receipt"],
    },
    {
      case: "cash, drawer on, automatic printing off: the kick only",
      printer: { ...network, drawer: true, auto_print: false },
      answer: { ok: true, data: { printed: false, drawer: true } },
      jobs: ["kick"],
    },
    ...(["card", "wallet", "debt"] as const).map((payment) => ({
      case: `${payment}: never a kick`,
      printer: { ...network, drawer: true },
      payment,
      answer: { ok: true, data: { printed: true, drawer: false } } as const,
      jobs: ["receipt"] as JobKind[],
    })),
    {
      case: "cash with the drawer off: the receipt only",
      printer: { ...network },
      answer: { ok: true, data: { printed: true, drawer: false } },
      jobs: ["receipt"],
    },
    {
      case: "nothing asked of a chosen printer",
      printer: { ...network, auto_print: false },
      answer: { ok: true, data: { printed: false, drawer: false } },
      jobs: [],
    },
    {
      case: "a failed kick still lets the receipt print, then answers DRAWER_FAILED",
      printer: { ...network, drawer: true },
      reach: "listening once drawing starts",
      answer: { ok: false, code: "DRAWER_FAILED", message: /^تعذّر الاتصال بالطابعة: / },
      jobs: ["receipt"],
    },
    {
      case: "kick and receipt both failing answer PRINT_FAILED",
      printer: { ...network, drawer: true },
      reach: "silent",
      answer: { ok: false, code: "PRINT_FAILED", message: /^تعذّر الاتصال بالطابعة: / },
      jobs: [],
    },
    {
      case: "a receipt that cannot be drawn after a good kick",
      printer: { ...network, drawer: true },
      drawingFails: "no canvas",
      answer: { ok: false, code: "PRINT_FAILED", message: "no canvas" },
      jobs: ["kick"],
    },
    {
      case: "a failed kick alone answers DRAWER_FAILED",
      printer: { ...network, drawer: true, auto_print: false },
      reach: "silent",
      answer: { ok: false, code: "DRAWER_FAILED", message: /^تعذّر الاتصال بالطابعة: / },
      jobs: [],
    },
    {
      case: "a driver printer without a name fails the kick and the receipt alike",
      printer: { mode: "driver", drawer: true },
      answer: { ok: false, code: "PRINT_FAILED", message: "اختر الطابعة من الإعدادات" },
      jobs: [],
    },
    {
      case: "an unknown invoice",
      printer: { ...network, drawer: true },
      invoiceId: "INV-9999-XXX",
      answer: { ok: false, code: "NOT_FOUND", message: "الفاتورة غير موجودة" },
      jobs: [],
    },
  ])(
    "$case",
    async ({
      printer,
      payment = "cash",
      reach = "listening",
      drawingFails,
      invoiceId = SALE_ID,
      answer,
      jobs,
    }) => {
      const port = await silentLoopbackPort();
      let listener = reach === "listening" ? await loopbackPrinter(port) : undefined;
      const test = await printingShop({ ...printer, host: "127.0.0.1", port }, { payment });
      test.renderer.hooks.failWith = drawingFails;
      if (reach === "listening once drawing starts") {
        test.renderer.hooks.beforeRender = async () => {
          listener = await loopbackPrinter(port);
        };
      }

      const result = await test.invoke("print.afterSale", { invoice_id: invoiceId });

      if (answer.ok) expect(result).toEqual(answer);
      else
        expect(result).toMatchObject({
          ok: false,
          code: answer.code,
          message: expect.stringMatching(answer.message),
        });
      expect(listener ? await jobsAt(listener, jobs.length) : []).toEqual(jobs);
      if (printer.mode === undefined) expect(test.renderer.rendered).toEqual([]);
    },
  );

  it("answers only after the receipt is out, while the main queue already serves the next call", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({ mode: "network", host: "127.0.0.1", port: printer.port });
    let releaseDrawing!: () => void;
    let drawingStarted!: () => void;
    const started = new Promise<void>((resolve) => (drawingStarted = resolve));
    test.renderer.hooks.beforeRender = () => {
      drawingStarted();
      return new Promise<void>((resolve) => (releaseDrawing = resolve));
    };

    let answered = false;
    const printing = test.invoke("print.afterSale", { invoice_id: SALE_ID }).then((result) => {
      answered = true;
      return result;
    });
    await started;
    expect(await test.call("db", { action: "getInvoice", payload: { id: SALE_ID } })).toMatchObject(
      { id: SALE_ID },
    );
    expect(answered).toBe(false);

    releaseDrawing();
    await expect(printing).resolves.toEqual({ ok: true, data: { printed: true, drawer: false } });
    expect(await jobsAt(printer, 1)).toEqual(["receipt"]);
  });
});

describe("a drawer kick goes out at its moment or never", () => {
  /** A shop whose printer queue is held by a receipt being drawn until `release` is called. */
  async function busyPrinter(printer: Partial<PrinterConfig>) {
    const listener = await loopbackPrinter();
    const test = await printingShop({
      mode: "network",
      host: "127.0.0.1",
      port: listener.port,
      drawer: true,
      ...printer,
    });
    let release!: () => void;
    let drawing!: () => void;
    const started = new Promise<void>((resolve) => (drawing = resolve));
    test.renderer.hooks.beforeRender = () => {
      test.renderer.hooks.beforeRender = undefined;
      drawing();
      return new Promise<void>((resolve) => (release = resolve));
    };
    const before = test.invoke("print.invoice", { invoice_id: SALE_ID });
    await started;
    return { test, listener, before, release: () => release() };
  }

  it.each([
    { waited: KICK_WINDOW_MS, kicked: true },
    { waited: KICK_WINDOW_MS + 1, kicked: false },
  ])(
    "after a sale whose turn came $waited ms later: kicked $kicked, the receipt printed",
    async ({ waited, kicked }) => {
      const { test, listener, before, release } = await busyPrinter({});
      const after = test.invoke("print.afterSale", { invoice_id: SALE_ID });
      // The sale's phase has run once the main queue answers the next call.
      await test.call("print.getConfig", {});
      test.clock.now += waited;
      release();

      await expect(before).resolves.toEqual({ ok: true, data: { printed: true } });
      await expect(after).resolves.toEqual(
        kicked
          ? { ok: true, data: { printed: true, drawer: true } }
          : { ok: false, code: "DRAWER_FAILED", message: KICK_TOO_LATE },
      );
      const jobs: JobKind[] = kicked ? ["receipt", "kick", "receipt"] : ["receipt", "receipt"];
      expect(await jobsAt(listener, jobs.length)).toEqual(jobs);
    },
  );

  it("and so does the owner's own kick", async () => {
    const { test, listener, before, release } = await busyPrinter({ drawer: false });
    const drawer = test.invoke("print.openDrawer", {});
    await test.call("print.getConfig", {});
    test.clock.now += KICK_WINDOW_MS + 1;
    release();

    await before;
    await expect(drawer).resolves.toEqual({
      ok: false,
      code: "DRAWER_FAILED",
      message: KICK_TOO_LATE,
    });
    expect(await jobsAt(listener, 1)).toEqual(["receipt"]);
  });
});

describe("print.afterAmend", () => {
  it.each([
    { case: "no printer", printer: {} },
    {
      case: "automatic printing off",
      printer: { mode: "network", host: "127.0.0.1", auto_print: false },
    },
  ] as const)(
    "answers printed false with $case, without reading the invoice",
    async ({ printer }) => {
      const test = await printingShop(printer);
      await expect(
        test.invoke("print.afterAmend", { invoice_id: "INV-9999-XXX" }),
      ).resolves.toEqual({ ok: true, data: { printed: false } });
      expect(test.renderer.rendered).toEqual([]);
    },
  );

  it("prints the amended invoice when printing is automatic", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({
      mode: "network",
      host: "127.0.0.1",
      port: printer.port,
      drawer: true,
    });
    await expect(test.invoke("print.afterAmend", { invoice_id: SALE_ID })).resolves.toEqual({
      ok: true,
      data: { printed: true },
    });
    expect(await jobsAt(printer, 1)).toEqual(["receipt"]);
  });
});

describe("print.test and print.preview", () => {
  it("prints the sample invoice for the owner only", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({ mode: "network", host: "127.0.0.1", port: printer.port });
    await expect(test.invoke("print.test", {})).resolves.toEqual({
      ok: true,
      data: { printed: true },
    });
    expect(await jobsAt(printer, 1)).toEqual(["receipt"]);
    const [document] = test.renderer.rendered;
    expect(document.invoice).toMatchObject({
      id: "TEST",
      number: 0,
      total: 33000,
      payment: "cash",
    });
    expect(document.options).toEqual({ paper: 80, barcode: true, cashier: "سامر", test: true });

    await asCashier(test);
    await expect(test.invoke("print.test", {})).resolves.toEqual(FORBIDDEN);
  });

  it("previews the sample receipt with no printer chosen, and a named invoice for a cashier", async () => {
    const test = await printingShop();
    await expect(test.invoke("print.preview", {})).resolves.toEqual({
      ok: true,
      data: { png_base64: FAKE_PNG, width: 576, height: 300 },
    });
    expect(test.renderer.rendered[0]).toMatchObject({
      invoice: { id: "TEST" },
      options: { paper: 80, test: true },
    });

    await asCashier(test);
    await test.call("print.preview", { invoice_id: SALE_ID });
    expect(test.renderer.rendered[1]).toMatchObject({
      invoice: { id: SALE_ID },
      options: { cashier: "ريم" },
    });
    expect(test.renderer.rendered[1].options.test).toBeUndefined();

    await test.call("auth.logout", {});
    await expect(test.invoke("print.preview", {})).resolves.toEqual(NOT_SIGNED_IN);
  });

  it("reports a drawing failure of the preview as unexpected and records it", async () => {
    const test = await printingShop();
    test.renderer.hooks.failWith = "canvas lost";
    await expect(test.invoke("print.preview", {})).resolves.toEqual(INTERNAL);
    // The record is written on the configuration queue, so it is there once a later save is.
    await test.call("print.setConfig", { paper: 58 });
    const stored = JSON.parse(
      readFileSync(join(test.platform.dataDir, "device-config.json"), "utf8"),
    );
    expect(stored.recent_errors).toEqual([
      { at: expect.any(String), op: "print.preview", message: "canvas lost" },
    ]);
  });
});

describe("print.openDrawer", () => {
  it("kicks the drawer even when the drawer setting is off", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({
      mode: "network",
      host: "127.0.0.1",
      port: printer.port,
      drawer: false,
    });
    await expect(test.invoke("print.openDrawer", {})).resolves.toEqual({
      ok: true,
      data: { opened: true },
    });
    const [job] = await printer.waitForJobs(1);
    expect(job).toEqual(drawerKickBytes());
  });

  it("fails with DRAWER_FAILED without a printer, and refuses a cashier", async () => {
    const test = await printingShop();
    await expect(test.invoke("print.openDrawer", {})).resolves.toEqual({
      ok: false,
      code: "DRAWER_FAILED",
      message: "لم تُحدَّد طابعة بعد. الدرج يفتح عبر الطابعة الموصول بها",
    });
    await asCashier(test);
    await expect(test.invoke("print.openDrawer", {})).resolves.toEqual(FORBIDDEN);
  });
});

describe("print.labels and print.report", () => {
  const base64Of = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

  it("passes the screen's bytes to the printer unchanged", async () => {
    const printer = await loopbackPrinter();
    const test = await printingShop({ mode: "network", host: "127.0.0.1", port: printer.port });
    const labels = Uint8Array.from([
      0x1b, 0x40, 0x1d, 0x76, 0x30, 0x00, 1, 0, 1, 0, 0xaa, 0x1b, 0x64, 3,
    ]);
    await expect(test.invoke("print.labels", { base64: base64Of(labels) })).resolves.toEqual({
      ok: true,
      data: { printed: true },
    });
    await expect(
      test.invoke("print.report", { base64: base64Of(labels.subarray(0, 2)) }),
    ).resolves.toEqual({ ok: true, data: { printed: true } });
    await printer.waitForJobs(2);
    expect(printer.jobs).toEqual([labels, labels.subarray(0, 2)]);
  });

  it.each([
    { op: "print.labels", message: "لا ملصقات، أو كثيرة جدًا دفعة واحدة" },
    { op: "print.report", message: "التقرير فارغ أو كبير جدًا" },
  ])(
    "$op takes 1 byte to 8 MiB and refuses an empty payload or one byte more",
    async ({ op, message }) => {
      const test = await printingShop();
      const invalid = { ok: false, code: "INVALID", message };
      await expect(test.invoke(op, {})).resolves.toEqual(invalid);
      await expect(test.invoke(op, { base64: "" })).resolves.toEqual(invalid);
      await expect(
        test.invoke(op, { base64: base64Of(new Uint8Array(MAX_RAW_PRINT_BYTES + 1)) }),
      ).resolves.toEqual(invalid);
      // Accepted in the first phase; with no printer chosen the second phase names that.
      const noPrinter = {
        ok: false,
        code: "PRINT_FAILED",
        message: "لم تُحدَّد طابعة بعد. اخترها من الإعدادات ← هذا الجهاز",
      };
      await expect(
        test.invoke(op, { base64: base64Of(new Uint8Array(MAX_RAW_PRINT_BYTES)) }),
      ).resolves.toEqual(noPrinter);
      await expect(test.invoke(op, { base64: "AA==" })).resolves.toEqual(noPrinter);
      await expect(test.invoke(op, { base64: "%%% not base64" })).resolves.toEqual(INTERNAL);
      await asCashier(test);
      await expect(test.invoke(op, { base64: "AA==" })).resolves.toEqual(FORBIDDEN);
    },
  );
});

describe("print.listPrinters", () => {
  it("answers the host's printers to the owner only", async () => {
    const test = await printingShop();
    await expect(test.invoke("print.listPrinters", {})).resolves.toEqual({ ok: true, data: [] });
    await asCashier(test);
    await expect(test.invoke("print.listPrinters", {})).resolves.toEqual(FORBIDDEN);
  });
});
