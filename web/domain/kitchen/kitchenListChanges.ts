/**
 * A kitchen tablet's list kept from the till's answers: a whole list replaces it; an answer of
 * changes replaces the tickets it names, adds the new ones, and drops what the till's list no
 * longer holds, so the result is the list a whole read would give.
 */

export interface ListedTicket {
  key: string;
  status: string;
  created_at: string;
  updated_at: string;
}

/** The till's list at the time of the answer: the business day's start and the ready cut-off. */
export interface KitchenListBounds {
  day_start: string;
  ready_after: string;
}

export interface KitchenListAnswer<T extends ListedTicket> extends KitchenListBounds {
  mark: string;
  full: boolean;
  tickets: T[];
}

/** Waiting tickets of the business day, and ready ones marked since the cut-off. */
export function onKitchenList(ticket: ListedTicket, bounds: KitchenListBounds): boolean {
  if (ticket.created_at < bounds.day_start) return false;
  return (
    ticket.status === "new" ||
    (ticket.status === "ready" && ticket.updated_at >= bounds.ready_after)
  );
}

const byCreation = (a: ListedTicket, b: ListedTicket) =>
  a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0;

export function mergeKitchenChanges<T extends ListedTicket>(
  shown: readonly T[],
  answer: KitchenListAnswer<T>,
): T[] {
  if (answer.full) return answer.tickets.slice();
  const changed = new Map(answer.tickets.map((ticket) => [ticket.key, ticket]));
  const known = new Set(shown.map((ticket) => ticket.key));
  const merged = [
    ...shown.map((ticket) => changed.get(ticket.key) ?? ticket),
    ...answer.tickets.filter((ticket) => !known.has(ticket.key)),
  ].filter((ticket) => onKitchenList(ticket, answer));
  // Stable: tickets of the same moment stay in the till's order.
  return merged.sort(byCreation);
}
