// What the kitchen display derives from a ticket list: the two rows, what to announce, ages and
// quantities as the cooks read them.
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenItem } from "../../domain/kitchen/kitchenItems";
import { ORDER_TYPE_LABELS, type OrderType } from "../../domain/orderTypes";

export const WARN_MINUTES = 10;
export const LATE_MINUTES = 20;

export type SeenTickets = ReadonlyMap<string, string>;

export function waitingTickets(tickets: readonly KitchenTicket[]): KitchenTicket[] {
  return tickets.filter((ticket) => ticket.status === "new");
}

/** Ready tickets, the most recently marked first. */
export function readyTickets(tickets: readonly KitchenTicket[]): KitchenTicket[] {
  return tickets
    .filter((ticket) => ticket.status === "ready")
    .sort((a, b) => (a.updated_at < b.updated_at ? 1 : a.updated_at > b.updated_at ? -1 : 0));
}

/**
 * The new list with every ticket that did not change kept as the object already on screen, so a
 * card whose ticket is the same object is not drawn again; the list on screen itself when nothing
 * changed, so the board is not drawn again either.
 */
export function keepUnchanged(
  previous: readonly KitchenTicket[] | null,
  next: readonly KitchenTicket[],
): KitchenTicket[] {
  if (!previous) return [...next];
  const shown = new Map(previous.map((ticket) => [ticket.key, ticket]));
  const kept = next.map((ticket) => {
    const old = shown.get(ticket.key);
    // The clients' merge hands unchanged tickets on as the same objects: no need to compare them.
    if (old === ticket) return old;
    return old && JSON.stringify(old) === JSON.stringify(ticket) ? old : ticket;
  });
  return sameTickets(kept, previous) ? (previous as KitchenTicket[]) : kept;
}

/** A mark made on this screen that no list has shown yet. */
export interface PendingMark {
  /** The ticket's change time when it was marked. */
  was: string;
  /** The ticket as this screen shows it marked. */
  marked: KitchenTicket;
}

/**
 * The list with this screen's marks laid over it while they are unheard of: an answer sent before
 * the mark reached the till still holds the ticket unchanged, and must not bring its card back.
 * A marked ticket that changed since (the mark itself, an added round, another screen's undo) or
 * left the list ends its mark, and the list is taken as it is.
 */
export function withPendingMarks(
  list: readonly KitchenTicket[],
  pending: Map<string, PendingMark>,
): KitchenTicket[] {
  if (pending.size === 0) return list as KitchenTicket[];
  const listed = new Set<string>();
  let laid = false;
  const out = list.map((ticket) => {
    const mark = pending.get(ticket.key);
    if (!mark) return ticket;
    listed.add(ticket.key);
    if (ticket.updated_at !== mark.was) {
      pending.delete(ticket.key);
      return ticket;
    }
    laid = true;
    return mark.marked;
  });
  for (const key of pending.keys()) if (!listed.has(key)) pending.delete(key);
  return laid ? out : (list as KitchenTicket[]);
}

export function sameTickets(a: readonly KitchenTicket[], b: readonly KitchenTicket[]): boolean {
  return a.length === b.length && a.every((ticket, i) => ticket === b[i]);
}

/** The card's tag: the table, or the order's kind. */
export function ticketTag(ticket: KitchenTicket): string | null {
  if (ticket.table_no != null) return `طاولة ${ticket.table_no}`;
  return ticket.order_type ? (ORDER_TYPE_LABELS[ticket.order_type as OrderType] ?? null) : null;
}

export function seenOf(tickets: readonly KitchenTicket[]): SeenTickets {
  return new Map(tickets.map((ticket) => [ticket.key, ticket.updated_at]));
}

/** Waiting tickets that are new to the screen, or amended since it last saw them. */
export function ticketsToAnnounce(seen: SeenTickets, tickets: readonly KitchenTicket[]): string[] {
  return tickets
    .filter((ticket) => {
      if (ticket.status !== "new" || seen.get(ticket.key) === ticket.updated_at) return false;
      return !seen.has(ticket.key) || ticket.amended;
    })
    .map((ticket) => ticket.key);
}

export function ageMinutes(createdAt: string, now: number): number {
  const created = Date.parse(createdAt);
  if (Number.isNaN(created)) return 0;
  return Math.max(0, Math.floor((now - created) / 60_000));
}

export function ageLevel(minutes: number): "fresh" | "warn" | "late" {
  return minutes >= LATE_MINUTES ? "late" : minutes >= WARN_MINUTES ? "warn" : "fresh";
}

export function quantityText(item: Pick<KitchenItem, "qty" | "unit">): string {
  const qty = Number.isInteger(item.qty) ? String(item.qty) : String(Number(item.qty.toFixed(3)));
  return item.unit && item.unit !== "قطعة" ? `${qty} ${item.unit}` : qty;
}
