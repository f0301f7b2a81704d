// A restaurant's part of the sales screen: order type, waiting tables, rounds sent to a table
// and the table order being paid.
import { useCallback, useEffect, useRef, useState } from "react";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { dbCall } from "../../boot/desktopCall";
import type { OrderType } from "../../domain/orderTypes";
import { ORDER_TYPE_KEY } from "../shared/constants";
import { loadOrderType } from "../shared/loadOrderType";
import { confirmAction, promptText } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import { type CartLine, unsentLines } from "./cartLines";
import { type CartState, EMPTY_CART_STATE, type PendingRound } from "./cartMemory";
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

interface RestaurantDeps {
  active: boolean;
  kitchenScreen: boolean;
  cart: CartState;
  updateCart: (change: (cart: CartState) => CartState) => void;
  notify: (text: string, type?: ToastType) => void;
  /** Parks a cart that is not a table's; false when it stayed on the screen. */
  holdCart: () => Promise<boolean>;
}

function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : "";
  return message || fallback;
}

function newRequestId(): string {
  return globalThis.crypto.randomUUID();
}

/** No answer from the main till (a linked till): the round may have been stored all the same. */
const fateUnknown = (error: unknown) => (error as { code?: unknown } | null)?.code === "OFFLINE";

interface RoundsSent {
  /** The table's order as the last round's answer gave it. */
  order: TableOrder;
  /** The order's version had only the rounds sent from here changed it. */
  expectedVersion: number;
  /** Lines added to the cart while the rounds were out: not sent yet. */
  added: CartLine[];
}

export function useRestaurant({
  active,
  kitchenScreen,
  cart,
  updateCart,
  notify,
  holdCart,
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
  // Rounds are sent over several awaits; each step reads the cart as it is by then.
  const latest = useRef(cart);
  latest.current = cart;
  const [sending, setSending] = useState(false);
  const sendingNow = useRef(false);

  const setOrderType = (type: OrderType) => {
    setOrderTypeState(type);
    try {
      window.localStorage.setItem(ORDER_TYPE_KEY, type);
    } catch {
      // A device without storage keeps the choice for this page only.
    }
  };

  /** Loads one table's current order into the cart, as the waiter left it. */
  const reloadTable = useCallback(
    async (tableNo: number) => {
      try {
        const open = await dbCall("getTableOrders", {});
        const order = open.find((candidate) => candidate.table_no === tableNo);
        updateCart((before) =>
          order
            ? { ...before, lines: openOrderOf(order).items, tableOrder: openOrderOf(order) }
            : { ...EMPTY_CART_STATE, roundingStep: before.roundingStep },
        );
      } finally {
        reloadTables();
      }
    },
    [reloadTables, updateCart],
  );

  const confirmLeavingUnsent = async (): Promise<boolean> =>
    !table ||
    toSend.length === 0 ||
    confirmAction(`في طاولة ${table.table_no} أصناف لم تُرسل بعد. تركها؟`, { confirm: "اتركها" });

  const pickWaiting = async (order: TableOrder) => {
    if (table && table.table_no !== order.table_no) {
      if (!(await confirmLeavingUnsent())) return;
    } else if (!table && cart.lines.length > 0 && !(await holdCart())) return;
    const opened = openOrderOf(order);
    updateCart((before) => ({ ...before, lines: opened.items, tableOrder: opened, heldLabel: "" }));
    notify(`طاولة ${order.table_no}: راجع الطلب ثم ادفع`);
  };

  const chooseTable = (tableNo: number) =>
    updateCart((before) => ({ ...before, tableOrder: newTableOrder(tableNo) }));
  const dropTable = () => updateCart((before) => ({ ...before, tableOrder: null }));
  const leaveTable = () => updateCart((before) => ({ ...before, lines: [], tableOrder: null }));

  /** Holding with a table open leaves it; an order the table already has stays open until paid. */
  const leaveForHold = async (): Promise<boolean> => {
    if (!table) return true;
    if (!(await confirmLeavingUnsent())) return false;
    if (table.id !== "") notify(`طاولة ${table.table_no} تبقى مفتوحة حتى الدفع`);
    leaveTable();
    return true;
  };

  const setTable = (
    change: (table: NonNullable<CartState["tableOrder"]>) => CartState["tableOrder"],
  ) =>
    updateCart((before) =>
      before.tableOrder ? { ...before, tableOrder: change(before.tableOrder) } : before,
    );

  /**
   * Sends a held round again exactly as it was, then the lines not sent yet. Each round is held
   * while it is out, so a line added meanwhile stays unsent and a lost answer is re-sent under
   * the same id (the desk counts it once).
   */
  const sendRounds = async (): Promise<RoundsSent> => {
    const start = latest.current.tableOrder;
    if (!start) throw new Error("no table is open");
    const rounds: PendingRound[] = start.pending ? [start.pending] : [];
    const fresh = unsentLines(latest.current.lines, sentOrHeld(start));
    if (fresh.length > 0) rounds.push({ request_id: newRequestId(), lines: fresh });
    let order: TableOrder | null = null;
    for (const round of rounds) {
      setTable((held) => withPending(held, round));
      let answered: TableOrder | null;
      try {
        answered = (
          await dbCall("sendTableOrder", {
            table_no: start.table_no,
            request_id: round.request_id,
            lines: roundLines(round.lines),
          })
        ).order;
      } catch (error) {
        if (!fateUnknown(error)) setTable((held) => withPending(held, null));
        throw error;
      }
      if (!answered) throw new Error("تعذّر إرسال طلب الطاولة");
      order = answered;
      const taken = answered;
      setTable((held) => roundTaken(held, round, taken));
    }
    if (!order) throw new Error("تعذّر إرسال طلب الطاولة");
    const sent = [...start.items, ...rounds.flatMap((round) => round.lines)];
    const added = unsentLines(latest.current.lines, sent);
    return { order, expectedVersion: start.version + rounds.length, added };
  };

  /** The table as the desk holds it, with the lines added during the send still to go. */
  const keepAdded = (order: TableOrder, added: CartLine[]) => {
    const opened = openOrderOf(order);
    updateCart((before) => ({ ...before, lines: [...opened.items, ...added], tableOrder: opened }));
  };

  /** One send at a time: a second press while rounds are out would race the first. */
  const whileSending = async <T>(work: () => Promise<T>): Promise<T | null> => {
    if (sendingNow.current) return null;
    sendingNow.current = true;
    setSending(true);
    try {
      return await work();
    } finally {
      sendingNow.current = false;
      setSending(false);
    }
  };

  const send = () =>
    whileSending(async () => {
      if (!table || toSend.length === 0) return;
      const lowered = loweredSentLine(cart.lines, sentOrHeld(table));
      try {
        const { order, added } = await sendRounds();
        const done = kitchenScreen
          ? `طاولة ${table.table_no}: أُرسل إلى المطبخ`
          : `طاولة ${table.table_no}: حُفظ الطلب`;
        if (added.length > 0) {
          keepAdded(order, added);
          notify(`${done}. وما أضفته أثناء الإرسال لم يُرسل بعد`);
          return;
        }
        updateCart((before) => ({ ...EMPTY_CART_STATE, roundingStep: before.roundingStep }));
        notify(lowered ? `${done}. وما أنقصته لم يُحفظ: أنقصه عند الدفع` : done);
      } catch (error) {
        notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
      } finally {
        reloadTables();
      }
    });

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
      if (table?.id === order.id) leaveTable();
      notify(`أُلغي طلب طاولة ${order.table_no}`);
    } catch (error) {
      notify(messageOf(error, "تعذّر الإلغاء"), "err");
    } finally {
      reloadTables();
    }
  };

  /** Before paying: unsent lines go to the table first; null stops the payment. */
  const settleTable = async (): Promise<{ id: string; version: number } | null | undefined> => {
    if (!table) return undefined;
    if (toSend.length === 0) return table.id ? { id: table.id, version: table.version } : undefined;
    if (sendingNow.current) {
      notify(`طاولة ${table.table_no}: الطلب يُرسل الآن. ادفع بعد وصوله`, "err");
      return null;
    }
    const settled = await whileSending(async () => {
      let sent: RoundsSent;
      try {
        sent = await sendRounds();
      } catch (error) {
        notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
        return null;
      }
      if (sent.added.length > 0) {
        keepAdded(sent.order, sent.added);
        notify(`طاولة ${table.table_no}: أضفت أصنافًا أثناء الإرسال. راجع الطلب ثم ادفع`, "err");
        return null;
      }
      if (!roundLanded(latest.current.lines, sent.expectedVersion, sent.order)) {
        notify(`تغيّر طلب طاولة ${table.table_no}. راجعه ثم ادفع`, "err");
        await reloadTable(table.table_no);
        return null;
      }
      return { id: sent.order.id, version: sent.order.version };
    });
    return settled ?? null;
  };

  const onPayFailure = (code: string | undefined) => {
    if (!table) return;
    if (code === "TABLE_CHANGED") void reloadTable(table.table_no);
    if (code === "TABLE_CLOSED") {
      updateCart((before) => ({ ...EMPTY_CART_STATE, roundingStep: before.roundingStep }));
      reloadTables();
    }
  };

  const editNote = async (index: number) => {
    const line = cart.lines[index];
    const current = line.modifiers.find((modifier) => modifier.note)?.name ?? "";
    const answer = await promptText(`ملاحظة للمطبخ: ${line.name} (مثل: بدون بصل)`, current);
    if (answer === null) return;
    updateCart((before) => ({
      ...before,
      lines: withNote(before.lines, index, answer, before.tableOrder?.items ?? []),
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
    sending,
    pickWaiting,
    chooseTable,
    dropTable,
    leaveTable,
    leaveForHold,
    send,
    cancel,
    settleTable,
    onPayFailure,
    editNote,
  };
}

export type Restaurant = ReturnType<typeof useRestaurant>;
