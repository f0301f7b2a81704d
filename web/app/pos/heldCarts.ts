// Parking the current order as a held cart and bringing the oldest one back, for the keys.
import { dbCall } from "../../boot/desktopCall";
import { readNumber } from "../../domain/numbers";
import { errorText, type Notify } from "../invoices/saveAmendment";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import type { CartLine } from "./cartLines";
import { type CartState, EMPTY_CART_STATE } from "./cartMemory";
import { plainObject } from "../../domain/json";
import { answerLost } from "./answerLost";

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

/** How a call whose answer can be lost ended: a lost answer may mean it was carried out. */
export type Answered<T> = { ok: true; value: T } | { ok: false; lost: boolean };

async function answered<T>(call: () => Promise<T>, failed: string, notify: Notify) {
  try {
    return { ok: true, value: await call() } as Answered<T>;
  } catch (error) {
    const lost = answerLost(error);
    if (!lost) notify(errorText(error, failed), "err");
    return { ok: false, lost } as Answered<T>;
  }
}

/** A new parking of the cart: its own id, and its label (the resumed one's, else a free one). */
export async function newParking(cart: CartState, notify: Notify) {
  try {
    const label = cart.heldLabel || freeLabel((await heldList()).map((held) => held.label));
    return { kind: "park" as const, id: newHeldId(), label };
  } catch (error) {
    notify(errorText(error, "تعذّر حفظ الطلب بالانتظار"), "err");
    return null;
  }
}

/** Parks the cart under the parking's id: sent again, it answers as the first time. */
export function holdAs(parking: { id: string; label: string }, cart: CartState, notify: Notify) {
  return answered(
    () => dbCall("holdCart", { id: parking.id, label: parking.label, cart: heldCartOf(cart) }),
    "تعذّر حفظ الطلب بالانتظار",
    notify,
  );
}

/** The id of the held cart F8 brings back (the oldest), or null when none waits (said). */
export async function oldestHeld(notify: Notify): Promise<string | null> {
  try {
    const [oldest] = await heldList();
    if (!oldest) notify("لا يوجد زبائن بالانتظار", "err");
    return oldest?.id ?? null;
  } catch (error) {
    notify(errorText(error, "تعذّر استئناف الطلب"), "err");
    return null;
  }
}

/** Takes the held cart under the request's id: sent again, it gives the same cart. */
export async function takeHeld(request: { id: string; request_id: string }, notify: Notify) {
  const taken = await answered(
    () => dbCall("resumeHeldCart", request),
    "تعذّر استئناف الطلب",
    notify,
  );
  return taken.ok
    ? ({
        ok: true,
        value: cartOfHeld(taken.value.cart as Partial<HeldCartFields>, taken.value.label),
      } as const)
    : taken;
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
