// One table's draft as its screen sees it: the table's state above the screens, and its changes.
import { useCallback, useSyncExternalStore } from "react";
import { changeDraft, sendTable, subscribeTableRounds, tableRound } from "./tableRounds";
import { addProduct, changeQty, setNote, type MenuProduct } from "./waiterDraft";

export function useTableDraft(tableNo: number) {
  const state = useSyncExternalStore(
    subscribeTableRounds,
    useCallback(() => tableRound(tableNo), [tableNo]),
  );
  const add = (product: MenuProduct, chosen: readonly string[]) =>
    changeDraft(tableNo, (draft) => addProduct(draft, product, chosen));
  const step = (key: string, delta: number) =>
    changeDraft(tableNo, (draft) => changeQty(draft, key, delta));
  const note = (key: string, text: string) =>
    changeDraft(tableNo, (draft) => setNote(draft, key, text));
  const send = () => sendTable(tableNo);
  return { ...state, add, step, note, send };
}
