// A posted invoice as the customer's receipt shows it, with printing and per-line returns.
import { Printer } from "lucide-react";
import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import type { InvoiceItem, InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { leftToRight, numbersInOrder } from "../../domain/isolates";
import type { AppShop } from "../root/appData";
import { InvoiceDetails } from "./InvoiceDetails";
import { workingHoursLine } from "./invoiceLabels";
import { errorText } from "./saveAmendment";

interface InvoiceViewerProps {
  invoice: InvoiceRecord;
  shop: AppShop | null;
  /** Given when the user may return lines. */
  onReturn?: (item: InvoiceItem) => void;
}

export function InvoiceViewer({ invoice, shop, onReturn }: InvoiceViewerProps) {
  const [printed, setPrinted] = useState("");
  const shopName = typeof shop?.name === "string" ? shop.name.trim() : "";
  const logo = typeof shop?.logo_url === "string" ? shop.logo_url : "";
  const initial = [...(shopName || invoice.items[0]?.name || " ")][0];
  const hours = workingHoursLine(shop);

  const print = async () => {
    try {
      await desktopCall("print.invoice", { invoice_id: invoice.id });
      setPrinted("أُرسلت للطابعة");
    } catch (error) {
      setPrinted(errorText(error, "تعذّرت الطباعة"));
    }
  };

  return (
    <div className="invoice-view">
      <div className="invoice-actions no-print">
        <button type="button" className="secondary-button" onClick={() => void print()}>
          <Printer size={16} aria-hidden="true" />
          {" طباعة الفاتورة"}
        </button>
        {printed && <span className="invoice-print-result">{printed}</span>}
      </div>
      <div className="invoice-receipt">
        <div className="invoice-shop">
          {logo ? <img src={logo} alt="" /> : <span className="invoice-initial">{initial}</span>}
          <div>
            <strong>{shopName}</strong>
            {typeof shop?.phone === "string" && shop.phone.trim() && (
              <small>{leftToRight(shop.phone.trim())}</small>
            )}
            {typeof shop?.address === "string" && shop.address && (
              <small>{numbersInOrder(shop.address)}</small>
            )}
            {hours && <small>{hours}</small>}
          </div>
        </div>
        <InvoiceDetails invoice={invoice} onReturn={onReturn} />
      </div>
    </div>
  );
}
