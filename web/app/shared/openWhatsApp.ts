import { openExternal } from "../../boot/openExternal";

/** What a WhatsApp button says when nothing on this computer took its link. */
export const WHATSAPP_NOT_OPENED = "لم يُفتح واتساب: لا متصفح على هذا الجهاز يفتح الرابط";

/** Opens a WhatsApp link; says so when it went nowhere, and answers whether it went out. */
export async function openWhatsApp(
  link: string,
  notify: (text: string, type?: "ok" | "err") => void,
): Promise<boolean> {
  const opened = await openExternal(link);
  if (!opened) notify(WHATSAPP_NOT_OPENED, "err");
  return opened;
}
