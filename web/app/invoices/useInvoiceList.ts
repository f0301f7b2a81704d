// The invoices page's list: asked from the backend after typing settles, newest answer only. The
// page holds one page of it (`limit` invoices), never the whole day: until the first answer, the
// newest `limit` of the shared invoices.
import { useEffect, useMemo, useRef, useState } from "react";
import { dbCall } from "../../boot/desktopCall";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { Notify } from "./saveAmendment";

export const SEARCH_SETTLE_MS = 250;
export const PAGE_STEP = 200;

export interface InvoiceList {
  invoices: readonly InvoiceRecord[];
  matching: number;
}

export function useInvoiceList(
  query: string,
  limit: number,
  shared: readonly InvoiceRecord[],
  notify: Notify,
): InvoiceList {
  const [list, setList] = useState<InvoiceList | null>(null);
  const asked = useRef(0);
  const say = useRef(notify);
  useEffect(() => {
    say.current = notify;
  });

  useEffect(() => {
    const text = query.trim();
    const ask = () => {
      const mine = ++asked.current;
      dbCall("listInvoices", { query: text, limit }).then(
        (page) => {
          // An answer to an older request must not overwrite a newer one.
          if (mine === asked.current) setList({ invoices: page.invoices, matching: page.matching });
        },
        () => {
          if (mine === asked.current) say.current("تعذّر تحميل الفواتير", "err");
        },
      );
    };
    if (!text) {
      ask();
      return;
    }
    const timer = setTimeout(ask, SEARCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [query, limit, shared]);

  const first = useMemo(
    () => ({ invoices: shared.slice(0, limit), matching: shared.length }),
    [shared, limit],
  );
  return list ?? first;
}
