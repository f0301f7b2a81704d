// Which stored customer a typed name and phone mean, for the sales screen and for the sale it posts.
import { latinDigits } from "../numbers";

interface NamedParty {
  name?: unknown;
  phone?: unknown;
}

/** A phone as the rule compares it: ASCII digits, no spaces. */
export const phoneKey = (value: unknown): string =>
  latinDigits(String(value ?? "")).replace(/\s+/g, "");

function samePhone(a: unknown, b: string): boolean {
  return b !== "" && phoneKey(a) === phoneKey(b);
}

/**
 * The customer a sale is for. A typed phone decides alone: a client with the same name but
 * another phone is someone else, so a credit sale never lands on a namesake's account.
 */
export function knownCustomer<C extends NamedParty>(
  clients: readonly C[],
  name: string,
  phone: string,
): C | null {
  if (phone) return clients.find((client) => samePhone(client.phone, phone)) ?? null;
  if (name) return clients.find((client) => String(client.name ?? "").trim() === name) ?? null;
  return null;
}
