// A posted invoice as the customer's receipt shows it, with printing and per-line returns.
import { Printer } from "lucide-react";
import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { round2 } from "../../domain/money";
import type { InvoiceItem, InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { isNotVoid } from "../../domain/sales/invoiceStatus";
import { leftToRight, numbersInOrder } from "../../domain/isolates";
import { formatDateTime, formatMoney, formatNumber } from "../format/format";
import type { AppShop } from "../root/appData";
import { modifiersLine, type Modifier } from "../shared/modifiers";
import { workingHoursLine } from "./invoiceLabels";
import { errorText } from "./saveAmendment";

interface InvoiceViewerProps {
  invoice: InvoiceRecord;
  shop: AppShop | null;
  /** Given when the user may return lines. */
  onReturn?: (item: InvoiceItem) => void;
}

function clientName(invoice: InvoiceRecord): string {
  return typeof invoice.client_name === "string" && invoice.client_name ? invoice.client_name : "-";
}

export function InvoiceViewer({ invoice, shop, onReturn }: InvoiceViewerProps) {
  const [printed, setPrinted] = useState("");
  const shopName = typeof shop?.name === "string" ? shop.name.trim() : "";
  const logo = typeof shop?.logo_url === "string" ? shop.logo_url : "";
  const initial = [...(shopName || invoice.items[0]?.name || " ")][0];
  const hours = workingHoursLine(shop);
  const returns = onReturn !== undefined && isNotVoid(invoice);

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
        <dl className="info-list">
          <dt>الفاتورة</dt>
          <dd>{invoice.id}</dd>
          <dt>الزبون</dt>
          <dd>{clientName(invoice)}</dd>
          <dt>التاريخ</dt>
          <dd>{formatDateTime(invoice.created_at)}</dd>
          <dt>الإجمالي</dt>
          <dd>{formatMoney(invoice.total)}</dd>
        </dl>
        <div className="table-wrap">
          <table>
            <thead>
              <tr>
                <th>المنتج</th>
                <th>الكمية</th>
                <th>السعر</th>
                {returns && <th className="no-print" aria-label="ترجيع" />}
              </tr>
            </thead>
            <tbody>
              {invoice.items.map((item) => {
                const extras = modifiersLine(item.modifiers as Modifier[]);
                return (
                  <tr key={item.id} className="invoice-line">
                    <td>
                      {item.name}
                      {extras && <small>{extras}</small>}
                    </td>
                    <td>
                      {formatNumber(item.qty)} {item.unit ?? ""}
                    </td>
                    <td>{formatMoney(round2(item.price * item.qty))}</td>
                    {returns && (
                      <td className="no-print">
                        {item.qty > 0 && (
                          <button
                            type="button"
                            className="row-action"
                            onClick={() => onReturn(item)}
                          >
                            ترجيع
                          </button>
                        )}
                      </td>
                    )}
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      </div>
    </div>
  );
}
