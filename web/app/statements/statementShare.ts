// What leaves the statement panel: the WhatsApp message, the file name, the failure text.
import {
  clientBalanceText,
  formatPounds,
  statementPeriodText,
} from "../../domain/documents/statementText";
import { localDateKey } from "../../domain/dates";
import { whatsappLink, whatsappNumber } from "../../domain/shareLinks";

export type StatementParty = "client" | "supplier";

export interface StatementSummary {
  client: { name: string; phone?: string | null };
  from: string | null;
  to: string | null;
  closing: number;
}

/** The balance as the supplier reads it: what we owe them, or they us. */
export function supplierMessageBalance(closing: number): string {
  if (closing > 0.005) return `لك علينا ${formatPounds(closing)}`;
  if (closing < -0.005) return `لنا عليك ${formatPounds(closing)}`;
  return "الحساب مسدَّد";
}

export function statementWhatsAppLink(
  statement: StatementSummary,
  party: StatementParty,
  shopName: string,
  now = new Date(),
): string {
  const lada = party === "client" ? "لدى" : "مع";
  const shop = shopName.trim() || "المحل";
  const period = statementPeriodText(statement.from, statement.to, now);
  const balance =
    party === "client"
      ? clientBalanceText(statement.closing)
      : supplierMessageBalance(statement.closing);
  const text = `مرحبًا ${statement.client.name}، هذا كشف حسابك ${lada} ${shop} (${period}).\nالرصيد: ${balance}.`;
  return whatsappLink(whatsappNumber(statement.client.phone), text);
}

export const statementFileName = (name: string, now = new Date()): string =>
  `كشف حساب ${name} ${localDateKey(now)}`;

/** A failure's Arabic message; the encoder's bare "canvas" is not one. */
export function statementFailure(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : "";
  return message && message !== "canvas" ? message : fallback;
}
