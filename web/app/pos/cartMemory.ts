// The cart survives leaving the sales page while the program runs, kept apart for each user.
import type { CartLine } from "./cartLines";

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

const carts = new Map<string, CartState>();

export function rememberedCart(userKey: string): CartState {
  return carts.get(userKey) ?? EMPTY_CART_STATE;
}

export function rememberCart(userKey: string, cart: CartState): void {
  carts.set(userKey, cart);
}

/** After a sale: everything goes but the rounding the cashier chose. */
export function clearedCart(cart: CartState): CartState {
  return { ...EMPTY_CART_STATE, roundingStep: cart.roundingStep };
}

/** Tests start each case from a fresh page life. */
export function forgetCarts(): void {
  carts.clear();
}
