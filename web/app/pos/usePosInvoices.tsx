// The sales screen's invoices: the browser, a scanned receipt, printing, and the amendment editor.
import { useState } from "react";
import { dbCall, desktopCall } from "../../boot/desktopCall";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { isNotVoid } from "../../domain/sales/invoiceStatus";
import { AmendEditor } from "../invoices/AmendEditor";
import { InvoiceBrowser } from "../invoices/InvoiceBrowser";
import { openAmendment } from "../invoices/openAmendment";
import { AMENDMENT_OPEN_TEXT } from "../invoices/ProductAdder";
import { errorText } from "../invoices/saveAmendment";
import type { PageProps } from "../root/pageProps";
import { hasPermission } from "../signin/localSession";

interface PosInvoicesDeps {
  props: PageProps;
  focusSearch: () => void;
  onNewCustomer: () => void;
}

/** The invoices a walk opened on, each as the shared data holds it now (a return made meanwhile shows). */
function asStoredNow(
  opened: readonly InvoiceRecord[],
  shared: readonly InvoiceRecord[],
): InvoiceRecord[] {
  const current = new Map(shared.map((invoice) => [invoice.id, invoice]));
  return opened.map((invoice) => current.get(invoice.id) ?? invoice);
}

export function usePosInvoices({ props, focusSearch, onNewCustomer }: PosInvoicesDeps) {
  const { data, session, notify, refreshAll } = props;
  const [browsing, setBrowsing] = useState<readonly InvoiceRecord[] | null>(null);
  const [amending, setAmending] = useState<InvoiceRecord | null>(null);
  const mayAmend = hasPermission(session.permissions, "edit_invoices");

  const browse = () => {
    if (data.invoices.length === 0) notify("لا توجد فواتير بعد", "err");
    else setBrowsing(data.invoices);
  };

  const printInvoice = async (invoice: InvoiceRecord) => {
    try {
      await desktopCall("print.invoice", { invoice_id: invoice.id });
      notify(`أُرسلت الفاتورة ${invoice.id} للطابعة`);
    } catch (error) {
      notify(errorText(error, "تعذّرت الطباعة"), "err");
    }
  };

  const printLast = () => {
    const last = data.invoices.find(isNotVoid);
    if (last) void printInvoice(last);
    else notify("لا توجد فاتورة لطباعتها بعد", "err");
  };

  const openInvoice = (invoice: InvoiceRecord) => {
    setBrowsing(null);
    if (mayAmend && isNotVoid(invoice)) setAmending(invoice);
    else setBrowsing([invoice]);
  };

  const openByCode = async (code: string) => {
    if (openAmendment()) {
      notify(AMENDMENT_OPEN_TEXT, "err");
      return;
    }
    if (document.querySelector(".ask-panel")) return;
    try {
      const found = await dbCall("findInvoiceByBarcode", { code });
      if (found && "test" in found) {
        notify("قارئ الأكواد يعمل: هذا رمز الطباعة التجريبية");
        return;
      }
      if (!found) {
        notify("لا توجد فاتورة بهذا الرمز", "err");
        return;
      }
      if (found.replaced)
        notify(`عُدّلت هذه الفاتورة من قبل. هذه نسختها الأخيرة: ${found.invoice.id}`);
      openInvoice(found.invoice);
    } catch (error) {
      notify(errorText(error, "تعذّر فتح الفاتورة"), "err");
    }
  };

  const panels = (
    <>
      {browsing && (
        <InvoiceBrowser
          invoices={asStoredNow(browsing, data.invoices)}
          mayAmend={mayAmend}
          onPrint={(invoice) => void printInvoice(invoice)}
          onAmend={(invoice) => {
            setBrowsing(null);
            setAmending(invoice);
          }}
          onNewCustomer={onNewCustomer}
          onClose={() => setBrowsing(null)}
        />
      )}
      {amending && (
        <AmendEditor
          invoice={amending}
          products={data.products}
          notify={notify}
          onClose={() => setAmending(null)}
          onSaved={() => {
            setAmending(null);
            focusSearch();
            void refreshAll();
          }}
        />
      )}
    </>
  );

  return {
    browse,
    printLast,
    openByCode,
    closeBrowser: () => setBrowsing(null),
    panels,
  };
}
