import { useEffect, useState } from "react";
import type { ActionAnswer } from "../../backend/actions/actionTable";
import { type DbCall, failureText } from "../products/productsPageProps";

export type SuppliedProduct = ActionAnswer<"getSuppliedProducts">[number];

/**
 * What the supplier has delivered, read when the panel opens and again whenever `readings`
 * changes (after a record moved stock); a failure says so and lists nothing.
 */
export function useSuppliedProducts(
  dbCall: DbCall,
  supplierId: string,
  notify: (text: string, type?: "ok" | "err") => void,
  readings = 0,
): SuppliedProduct[] | null {
  const [supplied, setSupplied] = useState<SuppliedProduct[] | null>(null);
  useEffect(() => {
    let live = true;
    dbCall("getSuppliedProducts", { supplier_id: supplierId }).then(
      (answer) => live && setSupplied(answer),
      (error) => {
        if (!live) return;
        notify(failureText(error, "تعذّر جلب الأصناف"), "err");
        setSupplied([]);
      },
    );
    return () => {
      live = false;
    };
    // Not on notify: it may be a new function on every render of the page.
  }, [dbCall, supplierId, readings]);
  return supplied;
}
