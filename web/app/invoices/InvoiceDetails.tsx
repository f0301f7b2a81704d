// One invoice as both the sales screen and the invoices page show it: its facts and its lines.
import { round2 } from "../../domain/money";
import type { InvoiceItem, InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceStatusLabel, isNotVoid } from "../../domain/sales/invoiceStatus";
import { formatDateTime, formatMoney, formatNumber } from "../format/format";
import { modifiersLine, type Modifier } from "../shared/modifiers";
import { paymentLabel, refundLine } from "./invoiceLabels";

interface InvoiceDetailsProps {
  invoice: InvoiceRecord;
  /** Given when the user may return lines. */
  onReturn?: (item: InvoiceItem) => void;
}

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export function InvoiceDetails({ invoice, onReturn }: InvoiceDetailsProps) {
  const status = invoiceStatusLabel(invoice);
  const cashier = textOf(invoice.created_by_name);
  const returns = onReturn !== undefined && isNotVoid(invoice);
  const refund = refundLine(invoice);
  return (
    <>
      <dl className="info-list">
        <dt>الفاتورة</dt>
        <dd>
          {invoice.id} <span className={`status-chip ${status.tone}`}>{status.label}</span>
        </dd>
        <dt>العميل</dt>
        <dd>{textOf(invoice.client_name) || "-"}</dd>
        <dt>التاريخ</dt>
        <dd>{formatDateTime(invoice.created_at)}</dd>
        <dt>الدفع</dt>
        <dd>{paymentLabel(invoice.payment)}</dd>
        {cashier && (
          <>
            <dt>الكاشير</dt>
            <dd>{cashier}</dd>
          </>
        )}
        <dt>الإجمالي</dt>
        <dd>{formatMoney(invoice.total)}</dd>
        {refund && (
          <>
            <dt>{refund.label}</dt>
            <dd className="invoice-refund">{formatMoney(refund.amount)}</dd>
          </>
        )}
      </dl>
      <div className="table-wrap">
        <table>
          <thead>
            <tr>
              <th>الصنف</th>
              <th>الكمية</th>
              <th>المبلغ</th>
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
                    {item.returned_qty > 0 && (
                      <small className="invoice-returned">
                        رُجّع {formatNumber(item.returned_qty)}
                      </small>
                    )}
                  </td>
                  <td>{formatMoney(round2(item.price * item.qty))}</td>
                  {returns && (
                    <td className="no-print">
                      {item.qty > 0 && (
                        <button type="button" className="row-action" onClick={() => onReturn(item)}>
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
    </>
  );
}
