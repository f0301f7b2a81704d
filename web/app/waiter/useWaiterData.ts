// The menu and the tables from the cash desk: both on open and on refresh, the tables again every
// 5 s. A poll never starts while one is still out (each may wait up to 15 s at the server), and
// hands back the mark of the last answer, so the desk sends only the orders changed since.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  mergeOpenOrders,
  tableSlots,
  type TableListAnswer,
} from "../../domain/tables/openOrderChanges";
import { singleFlight } from "../lan/singleFlight";
import { LanError, tabletFetch } from "../lan/tabletFetch";
import type { TableOrder, TableSlot, WaiterMenu } from "./waiterTypes";

export const TABLES_RELOAD_MS = 5000;
export const LOAD_FAILED = "تعذّر الاتصال بكمبيوتر الكاشير";

export interface WaiterData {
  menu: WaiterMenu | null;
  tables: TableSlot[] | null;
  error: string;
  /** How far this phone's clock runs ahead of the till's, in milliseconds (behind: below 0). */
  aheadMs: number;
  reloadAll(): void;
  reloadTables(): void;
  /** A send's answer: the table's order as the till holds it now, before the next reload. */
  showOrder(tableNo: number, order: TableOrder | null): void;
}

export function useWaiterData(onUnpaired: () => void): WaiterData {
  const [menu, setMenu] = useState<WaiterMenu | null>(null);
  const [tables, setTables] = useState<TableSlot[] | null>(null);
  const [error, setError] = useState("");
  const [aheadMs, setAheadMs] = useState(0);
  const unpaired = useRef(onUnpaired);
  unpaired.current = onUnpaired;
  // What the last answers add up to; the slots on show are made from it.
  const polled = useRef({ mark: "", open: [] as TableOrder[], count: 0 });

  const failed = useCallback((failure: unknown) => {
    if (failure instanceof LanError && failure.code === "UNPAIRED") unpaired.current();
    else setError((failure instanceof Error && failure.message) || LOAD_FAILED);
  }, []);

  const loaders = useRef<{ tables: () => Promise<void>; menu: () => Promise<void> } | null>(null);
  if (!loaders.current) {
    loaders.current = {
      tables: singleFlight(async () => {
        try {
          const known = polled.current;
          const answer = await tabletFetch<TableListAnswer<TableOrder>>(
            `/lan/api/tables?since=${encodeURIComponent(known.mark)}`,
          );
          const open = mergeOpenOrders(known.open, answer);
          polled.current = { mark: answer.mark, open, count: answer.table_count };
          setTables(tableSlots(open, answer.table_count));
          setError("");
        } catch (failure) {
          failed(failure);
        }
      }),
      menu: singleFlight(async () => {
        try {
          const askedAt = Date.now();
          const answer = await tabletFetch<WaiterMenu>("/lan/api/menu");
          const tillNow = Date.parse(String(answer.now ?? ""));
          if (!Number.isNaN(tillNow)) setAheadMs((askedAt + Date.now()) / 2 - tillNow);
          setMenu(answer);
          setError("");
        } catch (failure) {
          failed(failure);
        }
      }),
    };
  }

  const reloadTables = useCallback(() => void loaders.current!.tables(), []);
  const reloadAll = useCallback(() => {
    void loaders.current!.menu();
    void loaders.current!.tables();
  }, []);

  useEffect(() => {
    reloadAll();
    const timer = setInterval(reloadTables, TABLES_RELOAD_MS);
    return () => clearInterval(timer);
  }, [reloadAll, reloadTables]);

  const showOrder = useCallback((tableNo: number, order: TableOrder | null) => {
    const open = order?.status === "open" ? order : null;
    const known = polled.current;
    const others = known.open.filter((shown) => shown.table_no !== tableNo);
    polled.current = {
      ...known,
      open: open ? [...others, open].sort((a, b) => a.table_no - b.table_no) : others,
    };
    setTables(
      (list) =>
        list?.map((slot) => (slot.no === tableNo ? { ...slot, order: open } : slot)) ?? list,
    );
  }, []);

  return { menu, tables, error, aheadMs, reloadAll, reloadTables, showOrder };
}
