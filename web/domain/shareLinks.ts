/** Links that carry a message out of the program: WhatsApp's click-to-chat address. */

const WHATSAPP_CHAT = "https://wa.me";

/**
 * A phone as WhatsApp wants it: digits only, without the international "00", and with Syria's
 * 963 in place of a national leading 0. May be empty.
 */
export function whatsappNumber(phone: string | null | undefined): string {
  const digits = (phone ?? "").replace(/\D/g, "");
  if (digits.startsWith("00")) return digits.slice(2);
  if (digits.startsWith("0")) return `963${digits.slice(1)}`;
  return digits;
}

/** The chat with the number (or, without one, a chat the user picks) and the message typed in. */
export function whatsappLink(number: string, message: string): string {
  return `${WHATSAPP_CHAT}/${number}?text=${encodeURIComponent(message)}`;
}
