// The root's working data: the load, the shop save, stock changes and the local update after a sale.
import { useCallback, useEffect, useRef, useState } from "react";
import { callAction, dbCall } from "../../boot/desktopCall";
import { parseQty } from "../../domain/money";
import type { Session } from "../signin/localSession";
import type { ToastType } from "../ui/useToast";
import { type AppData, EMPTY_APP_DATA, shopFromSaved, withSaleApplied } from "./appData";
import { loadAppData } from "./loadAppData";
import { withProductsReplaced } from "./productIndex";
import type { PageProps } from "./pageProps";

export type DataArrival =
  | { kind: "waiting" }
  | { kind: "failed"; message: string }
  | { kind: "arrived" };

export function useAppData(
  session: Session | null,
  notify: (text: string, type?: ToastType) => void,
) {
  const [data, setData] = useState<AppData>(EMPTY_APP_DATA);
  const [loading, setLoading] = useState(false);
  // Whether the pages have data to show: until the first load answers, their lists are not empty
  // but unknown.
  const [arrival, setArrival] = useState<DataArrival>({ kind: "waiting" });
  const current = useRef(session);
  useEffect(() => {
    current.current = session;
  });
  // Raised at sign-out, so a load still running then cannot bring the data back.
  const signOuts = useRef(0);
  const shown = useRef(data);
  useEffect(() => {
    shown.current = data;
  });

  const refreshAll = useCallback(
    async (forSession?: Session) => {
      const target = forSession ?? current.current;
      if (!target) return;
      const epoch = signOuts.current;
      setLoading(true);
      try {
        const result = await loadAppData(target, dbCall, callAction);
        if (signOuts.current !== epoch) return;
        if (result.ok) {
          setData(result.data);
          setArrival({ kind: "arrived" });
        } else {
          notify(result.message, "err");
          setArrival((before) =>
            before.kind === "arrived" ? before : { kind: "failed", message: result.message },
          );
        }
      } finally {
        setLoading(false);
      }
    },
    [notify],
  );

  const saveShop = useCallback<PageProps["saveShop"]>(async (patch) => {
    // Only the change goes out; the shop shown afterwards is the one the backend stored.
    const [saved] = await dbCall("upsertShop", patch);
    const shop = shopFromSaved(saved, shown.current.shop);
    setData((before) => ({ ...before, shop }));
    return shop;
  }, []);

  const updateProductQty = useCallback<PageProps["updateProductQty"]>(async (id, qty) => {
    const value = Math.max(0, parseQty(qty));
    await dbCall("updateProductQty", { id, qty: value });
    setData((before) => ({
      ...before,
      products: withProductsReplaced(before.products, (product) => ({ ...product, qty: value }), [
        id,
      ]),
    }));
  }, []);

  const applySaleLocally = useCallback<PageProps["applySaleLocally"]>(
    (invoice, lines, newClient, debt, invCounter, updatedClient) => {
      setData((before) =>
        withSaleApplied(before, { invoice, lines, newClient, debt, invCounter, updatedClient }),
      );
    },
    [],
  );

  const clear = useCallback(() => {
    signOuts.current += 1;
    setData(EMPTY_APP_DATA);
    setArrival({ kind: "waiting" });
  }, []);

  return {
    data,
    arrival,
    loading,
    refreshAll,
    saveShop,
    updateProductQty,
    applySaleLocally,
    clear,
  };
}
