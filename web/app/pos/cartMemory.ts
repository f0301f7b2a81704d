// The cart survives leaving the sales page while the program runs, kept apart for each user.
import { addToCart, type CartLine } from "./cartLines";

export interface OpenTableOrder {
  /** Empty for a new table not sent yet. */
  id: string;
  version: number;
  table_no: number;
  order_no: number | null;
  /** The lines already sent. */
  items: CartLine[];
  /**
   * A round sent without an answer yet, or whose answer was lost: it may be stored, so it goes
   * again exactly as it was, under its own id, before any other line.
   */
  pending?: PendingRound;
}

export interface PendingRound {
  request_id: string;
  lines: CartLine[];
}

export interface CartState {
  lines: CartLine[];
  customerName: string;
  customerPhone: string;
  discount: number;
  vatRate: number;
  roundingStep: number;
  notes: string;
  heldLabel: string;
  tableOrder: OpenTableOrder | null;
}

export const EMPTY_CART_STATE: CartState = {
  lines: [],
  customerName: "",
  customerPhone: "",
  discount: 0,
  vatRate: 0,
  roundingStep: 0,
  notes: "",
  heldLabel: "",
  tableOrder: null,
};

/**
 * What the cart is waiting for: while one runs, the cart is fixed as it was when it began.
 * "unsure", "unsurePark", "unsureResume": a sale, a parking or a bringing back whose answer was
 * lost; it goes again as it was, under its id, and a repeat answers what the first one did.
 */
export type CartWork =
  | "sale"
  | "unsure"
  | "park"
  | "unsurePark"
  | "resume"
  | "unsureResume"
  | "send";

/** The id a request whose answer can be lost goes under, and again under when sent again. */
export function newRequestId(): string {
  return globalThis.crypto.randomUUID();
}

/** A parking or a bringing back as sent, to be sent again the same if its answer is lost. */
export type HeldRequest =
  | { kind: "park"; id: string; label: string }
  | { kind: "resume"; id: string; request_id: string };

/** The sale that is out, as other users are told of it and the cart is titled. */
export interface SaleOut {
  number: number;
  total: number;
  who: string;
}

export interface CartEntry {
  cart: CartState;
  work: CartWork | null;
  /** Lines tapped or scanned while the work ran: they go onto the cart it leaves, in order. */
  next: CartLine[];
  held?: HeldRequest;
  sale?: SaleOut;
}

const EMPTY_ENTRY: CartEntry = { cart: EMPTY_CART_STATE, work: null, next: [] };
const entries = new Map<string, CartEntry>();
const listeners = new Set<() => void>();

function write(userKey: string, entry: CartEntry): void {
  entries.set(userKey, entry);
  for (const listener of listeners) listener();
}

export function cartEntry(userKey: string): CartEntry {
  return entries.get(userKey) ?? EMPTY_ENTRY;
}

/** Every user's cart that is waiting for something, with whose it is. */
export function cartsAtWork(): Array<[string, CartEntry]> {
  return [...entries].filter(([, entry]) => entry.work !== null);
}

export function subscribeCarts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The cart emptied for the next customer; the rounding the cashier chose stays. */
export const emptiedCart = (cart: CartState): CartState => ({
  ...EMPTY_CART_STATE,
  roundingStep: cart.roundingStep,
});

/**
 * One user's cart as the sales screen changes it. It lives above the page, so a sale, a parking
 * or a round that answers after the cashier left the page lands on the cart they come back to.
 */
export interface CartDesk {
  read: () => CartEntry;
  /** A change of the cashier's; refused (false) while a work holds the cart. */
  change: (change: (cart: CartState) => CartState) => boolean;
  /** A tapped line: into the cart, or kept for what follows the work running. */
  add: (line: CartLine) => void;
  /** Starts a work on the cart as it is; false when one already runs. */
  begin: (work: CartWork) => boolean;
  /** The running work becomes another (a lost answer, then its sale sent again). */
  shift: (work: CartWork) => void;
  /** A change the running work makes to the cart it holds (a round taken by the table). */
  working: (change: (cart: CartState) => CartState) => void;
  /** What the running work sent, kept with it until it ends. */
  sent: (what: Pick<CartEntry, "held" | "sale">) => void;
  /** Ends the work: the cart it leaves, then the lines kept meanwhile; answers those lines. */
  end: (after: (cart: CartState) => CartState) => CartLine[];
}

export function cartDesk(userKey: string): CartDesk {
  const read = () => cartEntry(userKey);
  return {
    read,
    change(change) {
      const entry = read();
      if (entry.work) return false;
      write(userKey, { ...entry, cart: change(entry.cart) });
      return true;
    },
    add(line) {
      const entry = read();
      if (entry.work) write(userKey, { ...entry, next: addToCart(entry.next, line) });
      else
        write(userKey, {
          ...entry,
          cart: { ...entry.cart, lines: addToCart(entry.cart.lines, line) },
        });
    },
    begin(work) {
      const entry = read();
      if (entry.work) return false;
      // A work begins on the cart with nothing of an earlier one; lines wait only while a work
      // runs, so the waiting ones are the same (empty) list and the screen draws nothing for it.
      write(userKey, { cart: entry.cart, work, next: entry.next });
      return true;
    },
    shift(work) {
      const entry = read();
      if (entry.work) write(userKey, { ...entry, work });
    },
    working(change) {
      const entry = read();
      write(userKey, { ...entry, cart: change(entry.cart) });
    },
    sent(what) {
      const entry = read();
      if (entry.work) write(userKey, { ...entry, ...what });
    },
    end(after) {
      const entry = read();
      const cart = after(entry.cart);
      const lines = entry.next.reduce(addToCart, cart.lines);
      write(userKey, { cart: { ...cart, lines }, work: null, next: [] });
      return entry.next;
    },
  };
}

/** Tests start each case from a fresh page life. */
export function forgetCarts(): void {
  entries.clear();
}
