// A restaurant's part of the sales screen: order type, waiting tables, rounds sent to a table
// and the table order being paid.
import { useCallback, useEffect, useState } from "react";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { dbCall } from "../../boot/desktopCall";
import type { OrderType } from "../../domain/orderTypes";
import { ORDER_TYPE_KEY } from "../shared/constants";
import { loadOrderType } from "../shared/loadOrderType";
import { confirmAction, promptText } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import { unsentLines } from "./cartLines";
import { type CartState, EMPTY_CART_STATE } from "./cartMemory";
import {
  loweredSentLine,
  newTableOrder,
  openOrderOf,
  roundLanded,
  roundLines,
  withNote,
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
  const unsent = table ? unsentLines(cart.lines, table.items) : [];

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
    unsent.length === 0 ||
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

  /** Sends the unsent lines as a round; answers the order the table holds afterwards. */
  const sendRound = async (): Promise<TableOrder> => {
    if (!table) throw new Error("no table is open");
    const sent = await dbCall("sendTableOrder", {
      table_no: table.table_no,
      request_id: newRequestId(),
      lines: roundLines(unsent),
    });
    if (!sent.order) throw new Error("تعذّر إرسال طلب الطاولة");
    return sent.order;
  };

  const send = async () => {
    if (!table || unsent.length === 0) return;
    const lowered = loweredSentLine(cart.lines, table.items);
    try {
      await sendRound();
      updateCart((before) => ({ ...EMPTY_CART_STATE, roundingStep: before.roundingStep }));
      const done = kitchenScreen
        ? `طاولة ${table.table_no}: أُرسل إلى المطبخ`
        : `طاولة ${table.table_no}: حُفظ الطلب`;
      notify(lowered ? `${done}. وما أنقصته لم يُحفظ: أنقصه عند الدفع` : done);
    } catch (error) {
      notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
    } finally {
      reloadTables();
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
      await dbCall("cancelTableOrder", { id: order.id });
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
    if (unsent.length === 0) return table.id ? { id: table.id, version: table.version } : undefined;
    let answered: TableOrder;
    try {
      answered = await sendRound();
    } catch (error) {
      notify(messageOf(error, "تعذّر إرسال طلب الطاولة"), "err");
      return null;
    }
    if (!roundLanded(cart.lines, table.version, answered)) {
      notify(`تغيّر طلب طاولة ${table.table_no}. راجعه ثم ادفع`, "err");
      await reloadTable(table.table_no);
      return null;
    }
    return { id: answered.id, version: answered.version };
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
