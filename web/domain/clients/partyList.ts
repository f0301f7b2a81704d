/** The clients page's list: balances from debt movements, the views, the search and the messages. */
import { rowsMatching, type SearchTexts } from "../textSearch";

export interface ListedParty {
  [extraKey: string]: unknown;
  id: string;
  name: string;
  phone?: string | null;
}

export interface DebtMove {
  client_id: string;
  type: "debt" | "payment";
  amount: number;
}

export type PartyView = "all" | "customers" | "suppliers" | "owing";

export const isSupplier = (party: ListedParty): boolean => party.type === "supplier";

/** Each party's sum of debt movements, payments taken negative; rounded to hundredths. */
export function debtBalances(moves: readonly DebtMove[]): Map<string, number> {
  const sums = new Map<string, number>();
  for (const move of moves) {
    const signed = move.type === "payment" ? -move.amount : move.amount;
    sums.set(move.client_id, (sums.get(move.client_id) ?? 0) + signed);
  }
  for (const [id, sum] of sums) sums.set(id, Math.round(sum * 100) / 100);
  return sums;
}

/** The parties a view shows; "owing" lists customers with a balance above 0, largest first. */
export function partiesInView<P extends ListedParty>(
  parties: readonly P[],
  balances: ReadonlyMap<string, number>,
  view: PartyView,
): P[] {
  if (view === "all") return [...parties];
  if (view === "suppliers") return parties.filter(isSupplier);
  const customers = parties.filter((party) => !isSupplier(party));
  if (view === "customers") return customers;
  const owed = (party: P) => balances.get(party.id) ?? 0;
  return customers.filter((party) => owed(party) > 0).sort((a, b) => owed(b) - owed(a));
}

/** How many parties each view shows, in one pass and without building the views' lists. */
export function partyViewCounts(
  parties: readonly ListedParty[],
  balances: ReadonlyMap<string, number>,
): Record<PartyView, number> {
  const counts = { all: parties.length, customers: 0, suppliers: 0, owing: 0 };
  for (const party of parties) {
    if (isSupplier(party)) {
      counts.suppliers += 1;
      continue;
    }
    counts.customers += 1;
    if ((balances.get(party.id) ?? 0) > 0) counts.owing += 1;
  }
  return counts;
}

/** What the search reads of a party: name, phone, note and type joined by spaces. */
export const partySearchText = (party: ListedParty): string =>
  [party.name, party.phone, party.note, party.type]
    .map((part) => (part === undefined || part === null ? "" : String(part)))
    .join(" ");

/**
 * The parties whose name, phone, note and type joined hold the trimmed search text, case aside,
 * in their order; `texts` holds their texts read once per load.
 */
export function searchParties<P extends ListedParty>(
  parties: readonly P[],
  search: string,
  texts?: SearchTexts<P>,
): P[] {
  return rowsMatching(parties, search, partySearchText, texts);
}

const EMPTY_VIEWS: Readonly<Record<PartyView, string>> = {
  all: "لا زبائن ولا موردون بعد. أضفهم من «إضافة» أعلاه.",
  customers: "لا زبائن بعد. أضفهم من «إضافة» أعلاه.",
  suppliers: "لا موردون بعد. أضفهم من «إضافة» أعلاه، والنوع «مورد».",
  owing: "لا أحد عليه دين.",
};

/** What an empty list says: a search that matched nothing, or a view with nobody in it yet. */
export function emptyPartiesText(view: PartyView, search: string): string {
  return search.trim() === "" ? EMPTY_VIEWS[view] : "لا يوجد عميل مطابق للبحث";
}

const shopOrDefault = (shop: string | null | undefined): string => shop?.trim() || "المتجر";

export function customerMessage(name: string, shop: string | null | undefined, balance: string) {
  return `مرحباً ${name}، معك ${shopOrDefault(shop)}.\nرصيد حسابك الحالي: ${balance}.\nيسعدنا خدمتك.`;
}

/** The supplier's greeting; what we owe is said only when we owe something. */
export function supplierMessage(
  name: string,
  shop: string | null | undefined,
  balance: number,
  balanceText: string,
) {
  const owed = balance > 0 ? `\nلك علينا: ${balanceText}.` : "";
  return `مرحباً ${name}، معك ${shopOrDefault(shop)}.${owed}\n`;
}

/** The UTC calendar day `days` days after the instant, as YYYY-MM-DD. */
export function utcDayAfter(now: Date, days: number): string {
  return new Date(now.getTime() + days * 86_400_000).toISOString().slice(0, 10);
}
