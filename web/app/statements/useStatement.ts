import { useCallback, useEffect, useState } from "react";
import { statementRange, type StatementPeriod } from "../../domain/documents/statementText";
import { failureText, type DbCall } from "../products/productsPageProps";
import type { PanelStatement } from "./statementRows";
import type { StatementParty } from "./statementShare";

export type StatementLoad =
  | { kind: "loading" }
  | { kind: "failed"; message: string }
  | { kind: "ready"; statement: PanelStatement };

export interface StatementRequest {
  party: StatementParty;
  personId: string | number;
  period: StatementPeriod;
  fromDay: string;
  toDay: string;
}

/**
 * The statement of the chosen period, asked again on every change; only the answer of the latest
 * request is kept, so a slow older answer never replaces a newer one; `pending` while one is out.
 */
export function useStatement(call: DbCall, request: StatementRequest) {
  const [load, setLoad] = useState<StatementLoad>({ kind: "loading" });
  const [serial, setSerial] = useState(0);
  // A new request is out: what shows is the previous answer and must not pass for the new one.
  const [pending, setPending] = useState(true);
  const reload = useCallback(() => setSerial((n) => n + 1), []);
  const { party, personId, period, fromDay, toDay } = request;

  useEffect(() => {
    let latest = true;
    setPending(true);
    const range = statementRange(period, fromDay, toDay);
    const ask =
      party === "client"
        ? call("getClientStatement", { client_id: personId, ...range })
        : call("getSupplierStatement", { supplier_id: String(personId), ...range });
    (ask as Promise<unknown>).then(
      (statement) => {
        if (!latest) return;
        setLoad({ kind: "ready", statement: statement as PanelStatement });
        setPending(false);
      },
      (error: unknown) => {
        if (!latest) return;
        setLoad({ kind: "failed", message: failureText(error, "تعذّر جلب الكشف") });
        setPending(false);
      },
    );
    return () => {
      latest = false;
    };
  }, [call, party, personId, period, fromDay, toDay, serial]);

  return { load, pending, reload };
}
