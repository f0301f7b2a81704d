// The report leaving the panel: to the receipt printer, or as a WhatsApp text.
import { desktopCall } from "../../boot/desktopCall";
import { openExternal } from "../../boot/openExternal";
import { base64OfBytes } from "../../domain/base64";
import type { ReportLine } from "../../domain/reports/reportLines";
import { reportWhatsAppText } from "../../domain/reports/reportLines";
import { whatsappLink } from "../../domain/shareLinks";
import { reportReceiptBytes } from "../documents/reportImages";

export const NO_PRINTER = "حدّد طابعة الفواتير أولًا من الإعدادات ← هذا الجهاز";

/** Draws the lines at the configured paper width and sends them; fails with the text to show. */
export async function printReport(lines: readonly ReportLine[]): Promise<void> {
  const config = await desktopCall("print.getConfig");
  if (config.mode === "none") throw new Error(NO_PRINTER);
  const bytes = await reportReceiptBytes(lines, config.paper === 58 ? 58 : 80, config.cut);
  await desktopCall("print.report", { base64: base64OfBytes(bytes) });
}

export const WHATSAPP_NOT_OPENED =
  "لم يُفتح المتصفح على هذا الجهاز لإرسال التقرير على واتساب. اطبعه بدلًا من ذلك";

/** False when the link is known to have gone nowhere. */
export const sendReportOnWhatsApp = (lines: readonly ReportLine[]): Promise<boolean> =>
  openExternal(whatsappLink("", reportWhatsAppText(lines)));
