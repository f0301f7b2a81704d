// Parking the current order as a held cart and bringing the oldest one back, for the keys.
import { dbCall } from "../../boot/desktopCall";
import { readNumber } from "../../domain/numbers";
import { errorText, type Notify } from "../invoices/saveAmendment";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import type { CartLine } from "./cartLines";
import { type CartState, EMPTY_CART_STATE } from "./cartMemory";
import { plainObject } from "../../domain/json";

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

export type HeldCartEntry = Awaited<ReturnType<typeof heldList>>[number];

export async function heldList() {
  return dbCall("getHeldCarts", {});
}

/** The strip entry's line: the first item's name, then "+<n>" for the other lines. */
export function heldItemsText(entry: HeldCartEntry): { text: string; all: string } {
  const items = Array.isArray(entry.cart.items) ? entry.cart.items : [];
  const names = items.map((item) => String(plainObject(item).name ?? ""));
  const rest = names.length - 1;
  return { text: rest > 0 ? `${names[0]} +${rest}` : (names[0] ?? ""), all: names.join("، ") };
}

/** A held cart's id ("H" and 12 hexadecimal digits, as the store makes them), made here. */
export function newHeldId(): string {
  return `H${globalThis.crypto.randomUUID().replace(/-/g, "").slice(0, 12).toUpperCase()}`;
}

/**
 * Parks the cart under an id of its own, so one parking is one held cart; answers its label,
 * or null when it stayed (the failure is said).
 */
export async function holdCurrent(cart: CartState, notify: Notify): Promise<string | null> {
  try {
    const label = cart.heldLabel || freeLabel((await heldList()).map((held) => held.label));
    await dbCall("holdCart", { id: newHeldId(), label, cart: heldCartOf(cart) });
    return label;
  } catch (error) {
    notify(errorText(error, "تعذّر حفظ الطلب بالانتظار"), "err");
    return null;
  }
}

/**
 * The held cart (the oldest when no id is given) as the screen's cart, or null. `holdFirst`
 * parks what the screen shows; when it fails nothing is resumed. The caller says it is back.
 */
export async function resumeHeld(
  id: string | null,
  holdFirst: () => Promise<boolean>,
  notify: Notify,
): Promise<CartState | null> {
  try {
    let target = id;
    if (target === null) {
      const [oldest] = await heldList();
      if (!oldest) {
        notify("لا يوجد زبائن بالانتظار", "err");
        return null;
      }
      target = oldest.id;
    }
    if (!(await holdFirst())) return null;
    const resumed = await dbCall("resumeHeldCart", { id: target });
    return cartOfHeld(resumed.cart as Partial<HeldCartFields>, resumed.label);
  } catch (error) {
    notify(errorText(error, "تعذّر استئناف الطلب"), "err");
    return null;
  }
}

/** Asks first; a cart already gone counts as discarded. */
export async function discardHeld(entry: HeldCartEntry, notify: Notify): Promise<void> {
  const what = entry.label ? `«${entry.label}»` : "الزبون المنتظر";
  if (!(await confirmAction(`حذف طلب ${what}؟`, { confirm: "حذف الطلب", danger: true }))) return;
  try {
    await dbCall("deleteHeldCart", { id: entry.id });
    notify("حُذف الطلب");
  } catch (error) {
    notify(errorText(error, "تعذّر الحذف"), "err");
  }
}
