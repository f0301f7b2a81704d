import { useCallback, useEffect, useState } from "react";
import type { DbCall } from "../products/productsPageProps";

export interface SupplierSummary {
  supplier_id: string;
  balance: number;
  last_purchase_at: string | null;
}

/** Suppliers' balances and last deliveries, read again when the parties change or on demand. */
export function useSupplierSummaries(dbCall: DbCall, partiesKey: unknown) {
  const [summaries, setSummaries] = useState<ReadonlyMap<string, SupplierSummary>>(new Map());
  const [serial, setSerial] = useState(0);
  const reload = useCallback(() => setSerial((n) => n + 1), []);

  useEffect(() => {
    let current = true;
    dbCall("getSuppliersSummary", {}).then(
      (rows) => {
        if (current) setSummaries(new Map(rows.map((row) => [row.supplier_id, row])));
      },
      // The list still shows without them; the balances then read as nothing owed.
      (error) => console.info("[dafrel] supplier summaries not read", error),
    );
    return () => {
      current = false;
    };
  }, [dbCall, partiesKey, serial]);

  return { summaries, reload };
}
