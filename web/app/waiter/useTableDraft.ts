// One table's draft as its screen sees it: the table's state above the screens, and its changes.
// Lines tapped on an empty draft belong to the order the screen shows for the table. Opening the
// screen holds the table's draft in this tab.
import { useCallback, useEffect, useSyncExternalStore } from "react";
import {
  decideWaiting,
  holdTable,
  sendTable,
  subscribeTableRounds,
  tableRound,
  tapDraft,
  thisPairing,
} from "./tableRounds";
import { addProduct, changeQty, setNote, tapFor, type MenuProduct } from "./waiterDraft";
import type { TableOrder } from "./waiterTypes";

/** `order` is the table's open order, null for a free table, undefined while not known. */
export function useTableDraft(tableNo: number, order: TableOrder | null | undefined) {
  const state = useSyncExternalStore(
    subscribeTableRounds,
    useCallback(() => tableRound(tableNo), [tableNo]),
  );
  useEffect(() => holdTable(tableNo), [tableNo]);
  const seen = order ? { id: order.id, version: order.version } : order;
  const add = (product: MenuProduct, chosen: readonly string[]) =>
    tapDraft(tableNo, (draft) =>
      tapFor(draft, addProduct(draft, product, chosen), seen, thisPairing()),
    );
  const step = (key: string, delta: number) =>
    tapDraft(tableNo, (draft) => changeQty(draft, key, delta));
  const note = (key: string, text: string) =>
    tapDraft(tableNo, (draft) => setNote(draft, key, text));
  const settle = (send: boolean) => decideWaiting(tableNo, send, order ?? null);
  const send = () => sendTable(tableNo);
  return { ...state, add, step, note, settle, send };
}
