// One row of the invoices page: the invoice, its customer, total, status and the user's actions.
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceStatusLabel, isNotVoid } from "../../domain/sales/invoiceStatus";
import { formatDateTime, formatMoney } from "../format/format";

export type InvoiceAction = "view" | "amend" | "void";

interface InvoiceRowProps {
  invoice: InvoiceRecord;
  mayAmend: boolean;
  owner: boolean;
  onAction: (action: InvoiceAction, invoice: InvoiceRecord) => void;
}

function statusNote(invoice: InvoiceRecord): string {
  if (typeof invoice.amended_by === "string" && invoice.amended_by)
    return `← ${invoice.amended_by}`;
  if (invoice.void_reason) return invoice.void_reason;
  if (typeof invoice.amends === "string" && invoice.amends) {
    const by = typeof invoice.created_by_name === "string" ? invoice.created_by_name : "";
    return `تعديل لـ ${invoice.amends}${by ? ` · عدّلها ${by}` : ""}`;
  }
  return "";
}

/** The row's cells, drawn inside the windowed list's `<tr>`. */
export function InvoiceRow({ invoice, mayAmend, owner, onAction }: InvoiceRowProps) {
  const status = invoiceStatusLabel(invoice);
  const note = statusNote(invoice);
  const live = isNotVoid(invoice);
  return (
    <>
      <td>
        <strong>{invoice.id}</strong>
        <small>{formatDateTime(invoice.created_at)}</small>
      </td>
      <td>
        {typeof invoice.client_name === "string" && invoice.client_name ? invoice.client_name : "-"}
      </td>
      <td>{formatMoney(invoice.total)}</td>
      <td>
        <span className={`status-chip ${status.tone}`}>{status.label}</span>
        {note && <small>{note}</small>}
      </td>
      <td className="invoice-row-actions">
        <button type="button" className="row-action" onClick={() => onAction("view", invoice)}>
          عرض
        </button>
        {live && mayAmend && (
          <button type="button" className="row-action" onClick={() => onAction("amend", invoice)}>
            تعديل
          </button>
        )}
        {live && owner && (
          <button
            type="button"
            className="row-action danger"
            onClick={() => onAction("void", invoice)}
          >
            إلغاء
          </button>
        )}
      </td>
    </>
  );
}
