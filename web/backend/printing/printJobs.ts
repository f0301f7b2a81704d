// The work that reaches a printer. Each runs as a job of the printer queue, with the
// configuration its operation read before the main queue was released.
import { DomainError } from "../../domain/errors";
import type { BackendPlatform } from "../platformNeeds";
import { drawerKickBytes } from "../../domain/printing/escpos";
import type { PrinterConfig } from "./printerConfig";
import { receiptBytes } from "./receiptBytes";
import type { ReceiptDocument } from "./receipt/receiptDocument";

export type PrinterPlatform = Pick<
  BackendPlatform,
  "sendRaw" | "sendDriverRaw" | "renderReceipt" | "printViaDriver"
>;

export const NO_PRINTER = "لم تُحدَّد طابعة بعد. اخترها من الإعدادات ← هذا الجهاز";
export const NO_PRINTER_FOR_DRAWER = "لم تُحدَّد طابعة بعد. الدرج يفتح عبر الطابعة الموصول بها";
export const CHOOSE_PRINTER = "اختر الطابعة من الإعدادات";
export const TYPE_PRINTER_ADDRESS = "اكتب عنوان IP للطابعة";
export const KICK_TOO_LATE = "لم تأخذ الطابعة أمر فتح الدرج لحظة طلبه، فلن يُرسل بعدها";

/**
 * How long after it was asked for a kick may still go out. A drawer that opens later opens with
 * nobody at the till, so a kick whose turn comes after this (the printer away, or busy with
 * receipts before it) is dropped and answered as a drawer failure.
 */
export const KICK_WINDOW_MS = 3000;

/** When a kick was asked for, on the backend's clock. */
export interface KickMoment {
  askedAt: number;
  now: () => number;
}

function causeText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Any failure of the work becomes `code` carrying the cause's own text, so the screen shows it. */
async function failingAs<T>(code: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw new DomainError(code, causeText(error));
  }
}

/** Checks where the bytes go before they are made, then sends them there in one job. */
async function sendToPrinter(
  platform: PrinterPlatform,
  config: PrinterConfig,
  noPrinter: string,
  bytes: () => Promise<Uint8Array>,
): Promise<void> {
  if (config.mode === "driver") {
    if (!config.device_name) throw new Error(CHOOSE_PRINTER);
    await platform.sendDriverRaw(config.device_name, await bytes());
  } else if (config.mode === "network") {
    if (!config.host) throw new Error(TYPE_PRINTER_ADDRESS);
    await platform.sendRaw(config.host, config.port, await bytes());
  } else {
    throw new Error(noPrinter);
  }
}

export async function printReceipt(
  platform: PrinterPlatform,
  config: PrinterConfig,
  document: ReceiptDocument,
): Promise<{ printed: true }> {
  await failingAs("PRINT_FAILED", async () => {
    if (config.mode === "driver" && config.device_name)
      await platform.printViaDriver(document, config);
    else
      await sendToPrinter(platform, config, NO_PRINTER, () =>
        receiptBytes(platform.renderReceipt, document, config.cut),
      );
  });
  return { printed: true };
}

/** The kick is a job of its own, never inside a receipt's bytes, and goes out at its moment or never. */
export async function openDrawer(
  platform: PrinterPlatform,
  config: PrinterConfig,
  moment: KickMoment,
): Promise<{ opened: true }> {
  await failingAs("DRAWER_FAILED", () =>
    sendToPrinter(platform, config, NO_PRINTER_FOR_DRAWER, async () => {
      if (moment.now() - moment.askedAt > KICK_WINDOW_MS) throw new Error(KICK_TOO_LATE);
      return drawerKickBytes();
    }),
  );
  return { opened: true };
}

/** Label and report bytes built by the screens, passed on unchanged. */
export async function printRawBytes(
  platform: PrinterPlatform,
  config: PrinterConfig,
  bytes: Uint8Array,
): Promise<{ printed: true }> {
  await failingAs("PRINT_FAILED", () =>
    sendToPrinter(platform, config, NO_PRINTER, async () => bytes),
  );
  return { printed: true };
}

/**
 * After a sale: the drawer opens before the receipt starts, and a jammed drawer never keeps the
 * receipt from printing; its failure is answered only once the receipt is out.
 */
export async function printAfterSale(
  platform: PrinterPlatform,
  config: PrinterConfig,
  document: ReceiptDocument,
  sold: KickMoment,
): Promise<{ printed: boolean; drawer: boolean }> {
  const kick = config.drawer && document.invoice.payment === "cash";
  let drawerFailure: unknown = null;
  if (kick) {
    try {
      await openDrawer(platform, config, sold);
    } catch (error) {
      drawerFailure = error;
    }
  }
  if (config.auto_print) await printReceipt(platform, config, document);
  if (drawerFailure) throw drawerFailure;
  return { printed: config.auto_print, drawer: kick };
}
