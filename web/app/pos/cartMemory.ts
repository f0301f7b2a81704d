// The cart survives leaving the sales page while the program runs, kept apart for each user.
import { type CartLine, unsentLines } from "./cartLines";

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

/**
 * The cart after `sold` was saved, as it is on screen by then (`now`): only what was sold goes.
 * Lines added or raised while the sale was out stay for the next sale, and a field keeps a value
 * typed meanwhile; the rounding the cashier chose stays. A cart that is no longer the sold one
 * (a held cart brought back, another table) stays as it is.
 */
export function cartAfterSale(
  now: CartState,
  sold: CartState,
): { cart: CartState; kept: CartLine[] } {
  if (now.heldLabel !== sold.heldLabel || now.tableOrder?.table_no !== sold.tableOrder?.table_no)
    return { cart: now, kept: [] };
  const kept = unsentLines(now.lines, sold.lines);
  const unlessSold = <T>(value: T, soldValue: T, empty: T) => (value === soldValue ? empty : value);
  return {
    kept,
    cart: {
      ...EMPTY_CART_STATE,
      lines: kept,
      customerName: unlessSold(now.customerName, sold.customerName, ""),
      customerPhone: unlessSold(now.customerPhone, sold.customerPhone, ""),
      discount: unlessSold(now.discount, sold.discount, 0),
      vatRate: unlessSold(now.vatRate, sold.vatRate, 0),
      notes: unlessSold(now.notes, sold.notes, ""),
      roundingStep: now.roundingStep,
    },
  };
}

/** Tests start each case from a fresh page life. */
export function forgetCarts(): void {
  carts.clear();
}
