import { useCallback, useEffect, useState } from "react";
import type { DrawerAnswer, DrawerCountRecord } from "../../backend/drawer/drawerActions";
import { type DbCall, failureText } from "../products/productsPageProps";

const SHOWN_COUNTS = 10;

export type DrawerLoad =
  | { kind: "loading" }
  | { kind: "failed"; message: string }
  | { kind: "ready"; drawer: DrawerAnswer; counts: DrawerCountRecord[] };

/** The drawer of one till and its last counts, loaded again when the till or the key changes. */
export function useDrawer(dbCall: DbCall, deviceNo: number, refreshKey: unknown) {
  const [load, setLoad] = useState<DrawerLoad>({ kind: "loading" });
  const [serial, setSerial] = useState(0);
  const reload = useCallback(() => setSerial((n) => n + 1), []);

  useEffect(() => {
    let live = true;
    Promise.all([
      dbCall("getDrawer", { device_no: deviceNo }),
      dbCall("getDrawerCounts", { limit: 50 }),
    ]).then(
      ([drawer, counts]) => {
        if (!live) return;
        const own = counts.filter((count) => (count.device_no ?? 0) === deviceNo);
        setLoad({ kind: "ready", drawer, counts: own.slice(0, SHOWN_COUNTS) });
      },
      (error: unknown) => {
        if (live) setLoad({ kind: "failed", message: failureText(error, "تعذّر حساب الصندوق") });
      },
    );
    return () => {
      live = false;
    };
  }, [dbCall, deviceNo, refreshKey, serial]);

  return { load, reload };
}
