import { useCallback, useEffect, useState } from "react";
import type { ActionAnswer } from "../../backend/actions/actionTable";
import { type DbCall, failureText } from "../products/productsPageProps";

export type SuppliedProduct = ActionAnswer<"getSuppliedProducts">[number];

export interface SuppliedRead {
  /** Null until the read answered. */
  supplied: SuppliedProduct[] | null;
  /** The failure's words when the read failed; the list is then null. */
  failure: string | null;
  retry: () => void;
}

/**
 * What the supplier has delivered, read when the panel opens and again whenever `readings`
 * changes (after a record moved stock) or `retry` asks; a failure says so and lists nothing.
 */
export function useSuppliedProducts(
  dbCall: DbCall,
  supplierId: string,
  notify: (text: string, type?: "ok" | "err") => void,
  readings = 0,
): SuppliedRead {
  const [supplied, setSupplied] = useState<SuppliedProduct[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [tries, setTries] = useState(0);
  const retry = useCallback(() => setTries((n) => n + 1), []);
  useEffect(() => {
    let live = true;
    setFailure(null);
    dbCall("getSuppliedProducts", { supplier_id: supplierId }).then(
      (answer) => live && setSupplied(answer),
      (error) => {
        if (!live) return;
        const text = failureText(error, "تعذّر جلب الأصناف");
        notify(text, "err");
        setSupplied(null);
        setFailure(text);
      },
    );
    return () => {
      live = false;
    };
    // Not on notify: it may be a new function on every render of the page.
  }, [dbCall, supplierId, readings, tries]);
  return { supplied, failure, retry };
}
