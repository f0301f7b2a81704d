import { DomainError } from "../../domain/errors";
import { defineOperations, type OperationEnv } from "../operations/operationEnv";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";
import { requireOwner, requireSignedIn } from "../session/guards";
import { openDrawer, printAfterSale, printRawBytes, printReceipt } from "./printJobs";
import { readPrinterConfig, savePrinterConfig, type PrinterConfig } from "./printerConfig";
import {
  receiptShop,
  sampleInvoice,
  type ReceiptDocument,
  type ReceiptInvoice,
  type ReceiptOptions,
} from "./receipt/receiptDocument";
import type { RenderedReceipt } from "./receipt/renderReceipt";

export interface InvoicePayload {
  invoice_id?: string;
}

export interface RawPrintPayload {
  base64?: string;
}

export const MAX_RAW_PRINT_BYTES = 8 * 1024 * 1024;
const NO_LABELS = "لا ملصقات، أو كثيرة جدًا دفعة واحدة";
const NO_REPORT = "التقرير فارغ أو كبير جدًا";

/** A document at hand, or one whose invoice must first be read from the main till. */
type DocumentSource = { ready: ReceiptDocument } | { fromMainTill: () => Promise<ReceiptDocument> };

const notFound = () => new DomainError("NOT_FOUND", "الفاتورة غير موجودة");

function invoiceIdOf(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value).trim() : "";
}

async function receiptSource(
  env: OperationEnv,
  config: PrinterConfig,
  invoiceId: unknown,
  test = false,
): Promise<DocumentSource> {
  const user = env.session.user;
  const options: ReceiptOptions = {
    paper: config.paper,
    barcode: config.barcode,
    ...(user ? { cashier: user.name } : {}),
  };
  const shop = receiptShop(await env.session.db("getShop", {}));
  const id = invoiceIdOf(invoiceId);
  if (test || !id)
    return { ready: { invoice: sampleInvoice(), shop, options: { ...options, test: true } } };

  const local = (await env.session.db("getInvoice", { id })) as ReceiptInvoice | null;
  if (local) return { ready: { invoice: local, shop, options } };
  const askMainTill = env.mainTillAction;
  if (!env.isLinkedTill() || !askMainTill || !user) throw notFound();
  return {
    async fromMainTill() {
      const remote = (await askMainTill("getInvoice", { id }, user)) as ReceiptInvoice | null;
      if (!remote) throw notFound();
      return { invoice: remote, shop, options };
    },
  };
}

/** The second phase: a printer-queue job, after a read from the main till when one is needed. */
function thenPrint<T>(
  env: OperationEnv,
  source: DocumentSource,
  work: (document: ReceiptDocument) => Promise<T>,
) {
  const { printerQueue, toMainQueue } = env.queues;
  if ("ready" in source) return new QueuedJob(printerQueue, () => work(source.ready));
  // Neither the main queue nor the to-main queue is held while the receipt prints.
  return new QueuedJob(runAtOnce, async () => {
    const document = await toMainQueue(source.fromMainTill);
    return printerQueue(() => work(document));
  });
}

function previewOf({ png_base64, mono }: RenderedReceipt) {
  return { png_base64, width: mono.bytesPerRow * 8, height: mono.height };
}

/** Decodes the screen's bytes; text that is no base64 at all is an unexpected failure. */
function rawBytes(base64: unknown, emptyOrTooBig: string): Uint8Array {
  const binary = atob(base64 === undefined || base64 === null ? "" : String(base64));
  if (binary.length === 0 || binary.length > MAX_RAW_PRINT_BYTES)
    throw new DomainError("INVALID", emptyOrTooBig);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function rawPrintJob(env: OperationEnv, payload: RawPrintPayload, emptyOrTooBig: string) {
  requireOwner(env.session);
  const bytes = rawBytes(payload.base64, emptyOrTooBig);
  const config = await readPrinterConfig(env.deviceConfig);
  return new QueuedJob(env.queues.printerQueue, () => printRawBytes(env.platform, config, bytes));
}

export const printOperations = defineOperations({
  async "print.listPrinters"(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    return env.platform.listPrinters();
  },

  async "print.getConfig"(_payload: Record<string, never>, env) {
    return readPrinterConfig(env.deviceConfig);
  },

  async "print.setConfig"(payload: Partial<PrinterConfig>, env) {
    requireOwner(env.session);
    return savePrinterConfig(env.deviceConfig, payload);
  },

  /** An explicit reprint: prints whatever `auto_print` says. */
  async "print.invoice"(payload: InvoicePayload, env) {
    requireSignedIn(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    const source = await receiptSource(env, config, payload.invoice_id);
    return thenPrint(env, source, (document) => printReceipt(env.platform, config, document));
  },

  async "print.afterSale"(payload: InvoicePayload, env) {
    requireSignedIn(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    if (config.mode === "none") return { printed: false, drawer: false };
    const sold = { askedAt: env.now(), now: () => env.now() };
    const source = await receiptSource(env, config, payload.invoice_id);
    return thenPrint(env, source, (document) =>
      printAfterSale(env.platform, config, document, sold),
    );
  },

  async "print.afterAmend"(payload: InvoicePayload, env) {
    requireSignedIn(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    if (config.mode === "none" || !config.auto_print) return { printed: false };
    const source = await receiptSource(env, config, payload.invoice_id);
    return thenPrint(env, source, (document) => printReceipt(env.platform, config, document));
  },

  "print.labels": (payload: RawPrintPayload, env) => rawPrintJob(env, payload, NO_LABELS),

  "print.report": (payload: RawPrintPayload, env) => rawPrintJob(env, payload, NO_REPORT),

  /** Kicks whatever the `drawer` field says; that field governs only the kick after a sale. */
  async "print.openDrawer"(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    const asked = { askedAt: env.now(), now: () => env.now() };
    return new QueuedJob(env.queues.printerQueue, () => openDrawer(env.platform, config, asked));
  },

  async "print.test"(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    const source = await receiptSource(env, config, "", true);
    return thenPrint(env, source, (document) => printReceipt(env.platform, config, document));
  },

  /** Works with no printer chosen; renders on the main queue. */
  async "print.preview"(payload: InvoicePayload, env) {
    requireSignedIn(env.session);
    const config = await readPrinterConfig(env.deviceConfig);
    const source = await receiptSource(env, config, payload.invoice_id);
    if ("ready" in source) return previewOf(await env.platform.renderReceipt(source.ready));
    return new QueuedJob(runAtOnce, async () =>
      previewOf(
        await env.platform.renderReceipt(await env.queues.toMainQueue(source.fromMainTill)),
      ),
    );
  },
});
