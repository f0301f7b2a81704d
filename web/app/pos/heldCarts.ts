// Parking the current order as a held cart and bringing the oldest one back, for the keys.
import { dbCall } from "../../boot/desktopCall";
import { readNumber } from "../../domain/numbers";
import { errorText, type Notify } from "../invoices/saveAmendment";
import type { CartLine } from "./cartLines";
import { type CartState, EMPTY_CART_STATE } from "./cartMemory";

export interface HeldCartFields {
  items: CartLine[];
  client_name: string;
  client_phone: string;
  discount: number;
  vat: number;
  rounding_step: number;
  notes: string;
}

export function heldCartOf(cart: CartState): HeldCartFields {
  return {
    items: cart.lines,
    client_name: cart.customerName,
    client_phone: cart.customerPhone,
    discount: cart.discount,
    vat: cart.vatRate,
    rounding_step: cart.roundingStep,
    notes: cart.notes,
  };
}

export function cartOfHeld(held: Partial<HeldCartFields>, label: string): CartState {
  return {
    ...EMPTY_CART_STATE,
    lines: Array.isArray(held.items) ? held.items : [],
    customerName: String(held.client_name ?? ""),
    customerPhone: String(held.client_phone ?? ""),
    discount: readNumber(held.discount),
    vatRate: readNumber(held.vat),
    roundingStep: readNumber(held.rounding_step),
    notes: String(held.notes ?? ""),
    heldLabel: label,
  };
}

/** The smallest "زبون <n>" that no held cart carries. */
export function freeLabel(taken: readonly string[]): string {
  const names = new Set(taken);
  for (let n = 1; ; n += 1) if (!names.has(`زبون ${n}`)) return `زبون ${n}`;
}

async function heldList() {
  return dbCall("getHeldCarts", {});
}

/** True when the cart was parked; the caller then empties the screen. */
export async function holdCurrent(cart: CartState, notify: Notify): Promise<boolean> {
  try {
    const label = cart.heldLabel || freeLabel((await heldList()).map((held) => held.label));
    await dbCall("holdCart", { label, cart: heldCartOf(cart) });
    notify(`طلب ${label} محفوظ بالانتظار`);
    return true;
  } catch (error) {
    notify(errorText(error, "تعذّر حفظ الطلب بالانتظار"), "err");
    return false;
  }
}

/** The oldest held cart as the screen's cart, or null; a non-empty cart is parked first. */
export async function resumeOldest(cart: CartState, notify: Notify): Promise<CartState | null> {
  try {
    const [oldest] = await heldList();
    if (!oldest) {
      notify("لا يوجد زبائن بالانتظار", "err");
      return null;
    }
    if (cart.lines.length > 0 && !(await holdCurrent(cart, notify))) return null;
    const resumed = await dbCall("resumeHeldCart", { id: oldest.id });
    notify(resumed.label ? `عدت إلى طلب ${resumed.label}` : "عدت إلى الطلب");
    return cartOfHeld(resumed.cart as Partial<HeldCartFields>, resumed.label);
  } catch (error) {
    notify(errorText(error, "تعذّر استئناف الطلب"), "err");
    return null;
  }
}
