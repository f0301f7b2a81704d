// Parking the screen's cart and bringing a held one back. Each is the cart's work while its
// answers are out: the cart parked or replaced is the one on screen when it began, a second press
// (a key held down) finds the work running and does nothing, and lines tapped meanwhile go onto
// the cart that follows. A lost answer keeps the work with what it sent, to go again under the
// same ids: the goods are on the screen or held, never both for a sale and never neither.
import {
  type CartDesk,
  type CartState,
  EMPTY_CART_STATE,
  type HeldRequest,
  newRequestId,
} from "./cartMemory";
import { SEND_AGAIN, WORK_WAIT } from "./cartWorkText";
import { type HeldCartEntry, holdAs, newParking, oldestHeld, takeHeld } from "./heldCarts";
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
const PARK_LOST =
  "انقطع جواب حفظ الطلب بالانتظار، وقد يكون حُفظ. اضغط «أعد الإرسال»: لن يُحفظ مرتين";
const RESUME_LOST =
  "انقطع جواب استئناف الطلب، وقد يكون أُخذ من الانتظار. اضغط «أعد الإرسال»: يعود الطلب نفسه";

const stayed = (cart: CartState) => cart;

export function cartParking({ desk, notify, reloadHeld, leaveTable, openDetails }: ParkingDeps) {
  /**
   * Parks the cart as it is under the parking's ids; false when it was not held. A refusal gives
   * the cart back; a lost answer leaves it as it was, to be parked again by the same request.
   */
  const park = async (parking: Extract<HeldRequest, { kind: "park" }>): Promise<boolean> => {
    desk.sent({ held: parking });
    const held = await holdAs(parking, desk.read().cart, notify);
    reloadHeld();
    if (held.ok) return true;
    if (held.lost) {
      desk.shift("unsurePark");
      notify(PARK_LOST, "err");
    } else desk.end(stayed);
    return false;
  };

  /** Brings the held cart back by the request; lost, it waits to be asked again the same. */
  const bringBack = async (request: Extract<HeldRequest, { kind: "resume" }>) => {
    desk.sent({ held: request });
    const taken = await takeHeld(request, notify);
    reloadHeld();
    if (!taken.ok) {
      if (taken.lost) {
        desk.shift("unsureResume");
        notify(RESUME_LOST, "err");
      } else desk.end(stayed);
      return;
    }
    const resumed = taken.value;
    const kept = desk.end(() => resumed);
    const back = resumed.heldLabel ? `عدت إلى طلب ${resumed.heldLabel}` : "عدت إلى الطلب";
    notify(kept.length > 0 ? `${back}. وأُضيف إليه ما أضفته أثناء ذلك` : back);
    if (resumed.customerName || resumed.customerPhone || resumed.discount || resumed.notes)
      openDetails();
  };

  /** Sends again what lost its answer: the screen empties once it is held, or shows it back. */
  const sendAgain = async () => {
    const { work, held } = desk.read();
    if (!SEND_AGAIN.has(work)) return;
    if (held?.kind === "park") {
      desk.shift("park");
      if (await park(held)) settleParked(held.label, () => EMPTY_CART_STATE);
    } else if (held?.kind === "resume") {
      desk.shift("resume");
      await bringBack(held);
    } else desk.end(stayed);
  };

  /**
   * Says why nothing happens while another work holds the cart; a repeated park is silent, and
   * one whose answer was lost goes again.
   */
  const busy = async (): Promise<boolean> => {
    const { work } = desk.read();
    if (SEND_AGAIN.has(work)) await sendAgain();
    else if (work && work !== "park" && work !== "resume") notify(WORK_WAIT[work], "err");
    return work !== null;
  };

  const settleParked = (label: string, after: () => CartState) => {
    const kept = desk.end(after);
    notify(`طلب ${label} محفوظ بالانتظار${kept.length > 0 ? `. ${KEPT}` : ""}`);
  };

  /** Parks a cart that is not a table's, then shows `after`; false when the cart stayed. */
  const parkThen = async (after: () => CartState): Promise<boolean> => {
    if ((await busy()) || !desk.begin("park")) return false;
    const { cart } = desk.read();
    if (cart.lines.length === 0) {
      desk.end(after);
      return true;
    }
    const parking = await newParking(cart, notify);
    if (!parking) {
      desk.end(stayed);
      return false;
    }
    if (!(await park(parking))) return false;
    settleParked(parking.label, after);
    return true;
  };

  /** "زبون جديد": parks the cart (or leaves the table) and empties the screen. */
  const newCustomer = async (): Promise<boolean> => {
    if (await busy()) return false;
    if (desk.read().cart.tableOrder) return leaveTable();
    return parkThen(() => EMPTY_CART_STATE);
  };

  /** The held cart (the oldest for F8) onto the screen; a cart on screen is parked first. */
  const resume = async (entry: HeldCartEntry | null) => {
    if (await busy()) return;
    if (desk.read().cart.tableOrder && !(await leaveTable())) return;
    if (!desk.begin("resume")) return;
    const id = entry?.id ?? (await oldestHeld(notify));
    if (id === null) {
      desk.end(stayed);
      return;
    }
    const { cart } = desk.read();
    if (cart.lines.length > 0) {
      const parking = await newParking(cart, notify);
      if (!parking) {
        desk.end(stayed);
        return;
      }
      desk.shift("park");
      if (!(await park(parking))) return;
      notify(`طلب ${parking.label} محفوظ بالانتظار`);
      // The parked cart is held now, not on the screen; the held one comes in its place.
      desk.shift("resume");
      desk.working(() => EMPTY_CART_STATE);
    }
    await bringBack({ kind: "resume", id, request_id: newRequestId() });
  };

  return { parkThen, newCustomer, resume, sendAgain };
}
