// Parking the screen's cart and bringing a held one back. Each is the cart's work while its
// answers are out: the cart parked or replaced is the one on screen when it began, a second press
// (a key held down) finds the work running and does nothing, and lines tapped meanwhile go onto
// the cart that follows.
import { type CartDesk, type CartState, EMPTY_CART_STATE } from "./cartMemory";
import { WORK_WAIT } from "./cartWorkText";
import { type HeldCartEntry, holdCurrent, resumeHeld } from "./heldCarts";
import type { Notify } from "../invoices/saveAmendment";

interface ParkingDeps {
  desk: CartDesk;
  notify: Notify;
  reloadHeld: () => void;
  /** Leaves an open table for parking or resuming (a table is not parked); false when it stayed. */
  leaveTable: () => Promise<boolean>;
  openDetails: () => void;
}

const KEPT = "وما أضفته أثناء ذلك باقٍ للطلب التالي";

export function cartParking({ desk, notify, reloadHeld, leaveTable, openDetails }: ParkingDeps) {
  /** Says why nothing happens while another work holds the cart; a repeated park is silent. */
  const busy = (): boolean => {
    const { work } = desk.read();
    if (work && work !== "park" && work !== "resume") notify(WORK_WAIT[work], "err");
    return work !== null;
  };

  /** Parks a cart that is not a table's, then shows `after`; false when the cart stayed. */
  const parkThen = async (after: () => CartState): Promise<boolean> => {
    if (busy() || !desk.begin("park")) return false;
    const { cart } = desk.read();
    const label = cart.lines.length === 0 ? "" : await holdCurrent(cart, notify);
    reloadHeld();
    const kept = desk.end(label === null ? (stayed) => stayed : after);
    if (label) notify(`طلب ${label} محفوظ بالانتظار${kept.length > 0 ? `. ${KEPT}` : ""}`);
    return label !== null;
  };

  /** "زبون جديد": parks the cart (or leaves the table) and empties the screen. */
  const newCustomer = async (): Promise<boolean> => {
    if (busy()) return false;
    if (desk.read().cart.tableOrder) return leaveTable();
    return parkThen(() => EMPTY_CART_STATE);
  };

  const resume = async (entry: HeldCartEntry | null) => {
    if (busy()) return;
    if (desk.read().cart.tableOrder && !(await leaveTable())) return;
    if (!desk.begin("resume")) return;
    let parked = false;
    const holdFirst = async () => {
      const { cart } = desk.read();
      if (cart.lines.length === 0) return true;
      const label = await holdCurrent(cart, notify);
      if (label) notify(`طلب ${label} محفوظ بالانتظار`);
      parked = label !== null;
      return parked;
    };
    const resumed = await resumeHeld(entry?.id ?? null, holdFirst, notify);
    reloadHeld();
    const kept = desk.end(
      resumed ? () => resumed : parked ? () => EMPTY_CART_STATE : (stayed) => stayed,
    );
    if (!resumed) return;
    const back = resumed.heldLabel ? `عدت إلى طلب ${resumed.heldLabel}` : "عدت إلى الطلب";
    notify(kept.length > 0 ? `${back}. وأُضيف إليه ما أضفته أثناء ذلك` : back);
    if (resumed.customerName || resumed.customerPhone || resumed.discount || resumed.notes)
      openDetails();
  };

  return { parkThen, newCustomer, resume };
}
