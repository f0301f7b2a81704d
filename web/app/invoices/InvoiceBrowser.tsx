// The sales screen's walk through recent invoices: PageUp older, PageDown newer.
import { useEffect, useRef, useState } from "react";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { isNotVoid } from "../../domain/sales/invoiceStatus";
import { Modal } from "../ui/Modal";
import { InvoiceDetails } from "./InvoiceDetails";

interface InvoiceBrowserProps {
  /** Newest first; a scanned receipt is a list of one. */
  invoices: readonly InvoiceRecord[];
  mayAmend: boolean;
  onPrint: (invoice: InvoiceRecord) => void;
  onAmend: (invoice: InvoiceRecord) => void;
  onNewCustomer: () => void;
  onClose: () => void;
}

type BrowserKey = "older" | "newer" | "print" | "newCustomer";

function browserKey(event: KeyboardEvent): BrowserKey | null {
  const ctrl = event.ctrlKey || event.metaKey;
  if (ctrl && event.key.toLowerCase() === "p") return "print";
  if (ctrl && event.key.toLowerCase() === "n") return "newCustomer";
  if (ctrl || event.altKey) return null;
  if (event.key === "PageUp" || event.key === "F6") return "older";
  if (event.key === "PageDown") return "newer";
  if (event.key === "F4") return "print";
  if (event.key === "F11") return "newCustomer";
  return null;
}

export function InvoiceBrowser(props: InvoiceBrowserProps) {
  const { invoices, mayAmend } = props;
  const [index, setIndex] = useState(0);
  const at = Math.min(index, invoices.length - 1);
  const invoice = invoices[at];
  const oldest = at >= invoices.length - 1;
  const newest = at === 0;

  const latest = useRef({ props, invoice, count: invoices.length });
  latest.current = { props, invoice, count: invoices.length };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A prompt over the browser keeps its keys.
      if (document.querySelector(".ask-panel")) return;
      const action = browserKey(event);
      if (!action) return;
      event.preventDefault();
      const { props: current, invoice: shown, count } = latest.current;
      if (action === "older") setIndex((i) => Math.min(i + 1, count - 1));
      else if (action === "newer") setIndex((i) => Math.max(i - 1, 0));
      else if (action === "print") current.onPrint(shown);
      else current.onNewCustomer();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (!invoice) return null;
  return (
    <Modal title={`فاتورة ${invoice.id}`} onClose={props.onClose}>
      <div className="browse">
        <InvoiceDetails invoice={invoice} />
        {invoices.length > 1 && (
          <div className="browse-nav">
            <button
              type="button"
              className="ghost-button"
              disabled={oldest}
              onClick={() => setIndex(at + 1)}
            >
              {" السابقة"}
            </button>
            <span className="browse-position">
              {at + 1} من {invoices.length}
            </span>
            <button
              type="button"
              className="ghost-button"
              disabled={newest}
              onClick={() => setIndex(at - 1)}
            >
              {"التالية "}
            </button>
          </div>
        )}
        {invoices.length > 1 && oldest && (
          <p className="browse-note">
            للفواتير الأقدم: صفحة الفواتير (بحث برقم الفاتورة أو اسم الزبون).
          </p>
        )}
        <div className="button-grid">
          <button type="button" className="secondary-button" onClick={() => props.onPrint(invoice)}>
            طباعة الفاتورة
          </button>
          {mayAmend && isNotVoid(invoice) && (
            <button type="button" className="primary-button" onClick={() => props.onAmend(invoice)}>
              تعديل الفاتورة
            </button>
          )}
        </div>
      </div>
    </Modal>
  );
}
