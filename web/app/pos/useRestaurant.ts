// A restaurant's part of the sales screen: order type, waiting tables, rounds sent to a table
// and the table order being paid.
import { useEffect, useState } from "react";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { dbCall } from "../../boot/desktopCall";
import type { OrderType } from "../../domain/orderTypes";
import { ORDER_TYPE_KEY } from "../shared/constants";
import { loadOrderType } from "../shared/loadOrderType";
import { confirmAction, promptText } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import { answerLost, errorCode } from "./answerLost";
import { sameLine, unsentLines } from "./cartLines";
import {
  type CartDesk,
  type CartState,
  emptiedCart,
  newRequestId,
  type PendingRound,
} from "./cartMemory";
import { WORK_WAIT } from "./cartWorkText";
import type { TableSettled } from "./usePaySale";
import {
  loweredSentLine,
  newTableOrder,
  openOrderOf,
  roundLanded,
  roundLines,
  roundTaken,
  sentOrHeld,
  withNote,
  withPending,
} from "./tableOrders";
import { usePolled } from "./usePolled";

const TABLES_EVERY_MS = 15_000;
/** A linked till's held round the main till has said it never got; its id is spent there. */
const SAID_NOT_MADE = "SAID_NOT_MADE";

interface RestaurantDeps {
  active: boolean;
  kitchenScreen: boolean;
  cart: CartState;
  desk: CartDesk;
  notify: (text: string, type?: ToastType) => void;
  /** Parks a cart that is not a table's, then puts `after` on the screen; false when it stayed. */
  parkThen: (after: () => CartState) => Promise<boolean>;
}

function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : "";
  return message || fallback;
}

interface RoundsSent {
  /** The table's order as the last round's answer gave it. */
  order: TableOrder;
  /** The order's version had only the rounds sent from here changed it. */
  expectedVersion: number;
}

/** The cart showing the table's order as the desk holds it now, or emptied when it is closed. */
async function tableNow(tableNo: number): Promise<(cart: CartState) => CartState> {
  const open = await dbCall("getTableOrders", {});
  const order = open.find((candidate) => candidate.table_no === tableNo);
  return (before) =>
    order
      ? { ...before, lines: openOrderOf(order).items, tableOrder: openOrderOf(order) }
      : emptiedCart(before);
}

const tablesChanged = () => window.dispatchEvent(new Event("dafrel:tables-changed"));

export function useRestaurant({
  active,
  kitchenScreen,
  cart,
  desk,
  notify,
  parkThen,
}: RestaurantDeps) {
  const [orderType, setOrderTypeState] = useState<OrderType>(loadOrderType);
  const [tables, reloadTables] = usePolled<TableOrder[]>(
    active ? () => dbCall("getTableOrders", {}) : null,
    TABLES_EVERY_MS,
    [],
  );

  useEffect(() => {
    if (!active) return;
    window.addEventListener("dafrel:tables-changed", reloadTables);
    return () => window.removeEventListener("dafrel:tables-changed", reloadTables);
  }, [active, reloadTables]);

  const table = cart.tableOrder;
  const unsent = table ? unsentLines(cart.lines, sentOrHeld(table)) : [];
  /** What the next send sends: a round still held, then the lines not sent yet. */
  const toSend = table?.pending ? [...table.pending.lines, ...unsent] : unsent;
  /** A change of the cashier's; while the cart waits for an answer it says why it does not happen. */
  const change = (next: (cart: CartState) => CartState) => {
    if (desk.change(next)) return true;
    const { work } = desk.read();
    if (work) notify(WORK_WAIT[work], "err");
    return false;
  };

  const setOrderType = (type: OrderType) => {
    setOrderTypeState(type);
    try {
      window.localStorage.setItem(ORDER_TYPE_KEY, type);
    } catch {
      // A device without storage keeps the choice for this page only.
    }
  };

  const confirmLeavingUnsent = async (): Promise<boolean> =>
    !table ||
    toSend.length === 0 ||
    confirmAction(`في طاولة ${table.table_no} أصناف لم تُرسل بعد. تركها؟`, { confirm: "اتركها" });

  const pickWaiting = async (order: TableOrder) => {
    const { work } = desk.read();
    if (work) {
      notify(WORK_WAIT[work], "err");
      return;
    }
    const opened = openOrderOf(order);
    const onTable = (before: CartState): CartState => ({
      ...before,
      lines: opened.items,
      tableOrder: opened,
      heldLabel: "",
    });
    // The same table picked again is read anew too: its unsent lines would go as well.
    if (table) {
      if (!(await confirmLeavingUnsent())) return;
    } else if (cart.lines.length > 0) {
      // The cart on screen is parked first; the table comes once it is.
      if (await parkThen(() => onTable(emptiedCart(desk.read().cart))))
        notify(`طاولة ${order.table_no}: راجع الطلب ثم ادفع`);
      return;
    }
    if (change(onTable)) notify(`طاولة ${order.table_no}: راجع الطلب ثم ادفع`);
  };

  // A resumed held cart put on a table is that table's order now, not the held one.
  const chooseTable = (tableNo: number) =>
    void change((before) => ({ ...before, tableOrder: newTableOrder(tableNo), heldLabel: "" }));
  const dropTable = () => void change((before) => ({ ...before, tableOrder: null }));
  const leaveTable = () => change((before) => ({ ...before, lines: [], tableOrder: null }));

  /** Holding with a table open leaves it; an order the table already has stays open until paid. */
  const leaveForHold = async (): Promise<boolean> => {
    if (!table) return true;
    if (!(await confirmLeavingUnsent())) return false;
    if (!leaveTable()) return false;
    if (table.id !== "") notify(`طاولة ${table.table_no} تبقى مفتوحة حتى الدفع`);
    return true;
  };

  /**
   * Sends a held round again exactly as it was, then the lines not sent yet. It runs while the
   * cart waits (a send or a sale), so the cart, and with it the table, cannot change meanwhile;
   * each round is held on that table while it is out, and a lost answer is re-sent under the
   * same id (the desk counts it once), unless the main till said that id never came.
   */
  const sendRounds = async (): Promise<RoundsSent> => {
    const { cart: sending } = desk.read();
    const start = sending.tableOrder;
    if (!start) throw new Error("no table is open");
    const setTable = (
      next: (table: NonNullable<CartState["tableOrder"]>) => CartState["tableOrder"],
    ) =>
      desk.working((before) =>
        before.tableOrder?.table_no === start.table_no
          ? { ...before, tableOrder: next(before.tableOrder) }
          : before,
      );
    const rounds: PendingRound[] = start.pending ? [start.pending] : [];
    const fresh = unsentLines(sending.lines, sentOrHeld(start));
    if (fresh.length > 0) rounds.push({ request_id: newRequestId(), lines: fresh });
    const sendOne = async (round: PendingRound) => {
      setTable((held) => withPending(held, round));
      return (
        await dbCall("sendTableOrder", {
          table_no: start.table_no,
          request_id: round.request_id,
          lines: roundLines(round.lines),
        })
      ).order;
    };
    let order: TableOrder | null = null;
    for (const first of rounds) {
      let round = first;
      let answered: TableOrder | null;
      try {
        answered = await sendOne(round).catch((error: unknown) => {
          if (errorCode(error) !== SAID_NOT_MADE) throw error;
          // The main till said the held round never came: the cashier's send is a new request.
          round = { request_id: newRequestId(), lines: first.lines };
          return sendOne(round);
        });
      } catch (error) {
        if (!answerLost(error)) setTable((held) => withPending(held, null));
        throw error;
      }
      if (!answered) throw new Error("تعذّر إرسال طلب الطاولة");
      order = answered;
      const taken = answered;
      const sent = round;
      setTable((held) => roundTaken(held, sent, taken));
    }
    if (!order) throw new Error("تعذّر إرسال طلب الطاولة");
    return { order, expectedVersion: start.version + rounds.length };
  };

  /** One send at a time: the round is the cart's work until its answer is in. */
  const send = async () => {
    if (!table || toSend.length === 0) return;
    if (!desk.begin("send")) {
      const { work } = desk.read();
      if (work) notify(WORK_WAIT[work], "err");
      return;
    }
    const lowered = loweredSentLine(cart.lines, sentOrHeld(table));
    try {
      const { order } = await sendRounds();
      const done = kitchenScreen
        ? `طاولة ${table.table_no}: أُرسل إلى المطبخ`
        : `طاولة ${table.table_no}: حُفظ الطلب`;
      if (desk.read().next.length > 0) {
        // What was tapped meanwhile goes onto the table as it now is, still to send.
        const opened = openOrderOf(order);
        desk.end((before) => ({ ...before, lines: opened.items, tableOrder: opened }));
        notify(`${done}. وما أضفته أثناء الإرسال لم يُرسل بعد`);
        return;
      }
      desk.end(emptiedCart);
      notify(lowered ? `${done}. وما أنقصته لم يُحفظ: أنقصه عند الدفع` : done);
    } catch (error) {
      desk.end((before) => before);
      notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
    } finally {
      tablesChanged();
    }
  };

  const cancel = async (order: TableOrder) => {
    const sure = await confirmAction(
      `إلغاء طلب طاولة ${order.table_no}؟\nيختفي من المطبخ، ولا فاتورة له. يُسجَّل الإلغاء باسمك.`,
      {
        confirm: "إلغاء الطلب",
        danger: true,
      },
    );
    if (!sure) return;
    try {
      await dbCall("cancelTableOrder", { id: order.id, version: order.version });
      if (desk.read().cart.tableOrder?.id === order.id) leaveTable();
      notify(`أُلغي طلب طاولة ${order.table_no}`);
    } catch (error) {
      notify(messageOf(error, "تعذّر الإلغاء"), "err");
    } finally {
      reloadTables();
    }
  };

  /**
   * Before paying (the sale holds the cart): unsent lines go to the table first. The payment
   * goes on with the answered order, or stops with the cart to give back.
   */
  const settleTable = async (): Promise<TableSettled> => {
    const paying = desk.read().cart.tableOrder;
    if (!paying) return { ok: true, order: null };
    const waiting = paying.pending ? [...paying.pending.lines] : [];
    const unsentNow = unsentLines(desk.read().cart.lines, sentOrHeld(paying));
    if (waiting.length + unsentNow.length === 0)
      return { ok: true, order: paying.id ? { id: paying.id, version: paying.version } : null };
    let sent: RoundsSent;
    try {
      sent = await sendRounds();
    } catch (error) {
      notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
      return { ok: false, after: (before) => before };
    } finally {
      tablesChanged();
    }
    if (!roundLanded(desk.read().cart.lines, sent.expectedVersion, sent.order)) {
      notify(`تغيّر طلب طاولة ${paying.table_no}. راجعه ثم ادفع`, "err");
      return { ok: false, after: await tableNow(paying.table_no) };
    }
    return { ok: true, order: { id: sent.order.id, version: sent.order.version } };
  };

  /** After a refusal about the table that was paid (not the one on screen by then). */
  const tableRefused = async (
    code: string | undefined,
    paid: CartState,
  ): Promise<((cart: CartState) => CartState) | null> => {
    const tableNo = paid.tableOrder?.table_no;
    if (tableNo === undefined) return null;
    if (code === "TABLE_CHANGED") {
      tablesChanged();
      return tableNow(tableNo).catch(() => null);
    }
    if (code === "TABLE_CLOSED") {
      tablesChanged();
      return emptiedCart;
    }
    return null;
  };

  const editNote = async (index: number) => {
    const line = cart.lines[index];
    if (!line) return;
    const current = line.modifiers.find((modifier) => modifier.note)?.name ?? "";
    const answer = await promptText(`ملاحظة للمطبخ: ${line.name} (مثل: بدون بصل)`, current);
    if (answer === null) return;
    // The cart may have changed while the dialog was open: the note goes to the same line.
    const at = desk.read().cart.lines.findIndex((candidate) => sameLine(candidate, line));
    if (at < 0) {
      notify(`${line.name} لم يعد في الطلب`, "err");
      return;
    }
    change((before) => ({
      ...before,
      lines: withNote(before.lines, at, answer, before.tableOrder?.items ?? []),
    }));
  };

  return {
    orderType,
    setOrderType,
    tables,
    reloadTables,
    table,
    unsent,
    toSend,
    sending: desk.read().work === "send",
    pickWaiting,
    chooseTable,
    dropTable,
    leaveTable,
    leaveForHold,
    send,
    cancel,
    settleTable,
    tableRefused,
    editNote,
  };
}

export type Restaurant = ReturnType<typeof useRestaurant>;
