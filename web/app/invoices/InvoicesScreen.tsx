// The invoices page: search, view, amend, void, and per-line returns.
import { Search } from "lucide-react";
import { useState } from "react";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceStatusLabel, isNotVoid } from "../../domain/sales/invoiceStatus";
import { formatDateTime, formatMoney } from "../format/format";
import type { PageProps } from "../root/pageProps";
import { hasPermission } from "../signin/localSession";
import { Modal } from "../ui/Modal";
import { PageHead } from "../ui/PageHead";
import { AmendEditor } from "./AmendEditor";
import { returnFlow, voidFlow } from "./invoiceChanges";
import { emptyInvoicesText, invoiceCountText } from "./invoiceLabels";
import { InvoiceViewer } from "./InvoiceViewer";
import { PAGE_STEP, useInvoiceList } from "./useInvoiceList";

type InvoicesScreenProps = Pick<PageProps, "session" | "data" | "notify" | "refreshAll">;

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

export function InvoicesScreen({ session, data, notify, refreshAll }: InvoicesScreenProps) {
  const [query, setQuery] = useState("");
  const [limit, setLimit] = useState(PAGE_STEP);
  const [viewing, setViewing] = useState<InvoiceRecord | null>(null);
  const [amending, setAmending] = useState<InvoiceRecord | null>(null);
  const list = useInvoiceList(query, limit, data.invoices, notify);
  const owner = session.merchant._isOwner;
  const mayAmend = hasPermission(session.permissions, "edit_invoices");

  const invoices = list?.invoices ?? data.invoices;
  const matching = list?.matching ?? data.invoices.length;
  const searching = query.trim() !== "";
  const countText = invoiceCountText(invoices.length, matching, searching);

  const voidInvoice = async (invoice: InvoiceRecord) => {
    if (await voidFlow(invoice, notify)) await refreshAll();
  };
  const returnItem = async (invoice: InvoiceRecord, item: InvoiceRecord["items"][number]) => {
    const changed = await returnFlow(invoice, item, notify);
    if (!changed) return;
    setViewing(changed);
    await refreshAll();
  };

  return (
    <div className="invoices-page">
      <PageHead
        eyebrow="Invoices"
        title="الفواتير"
        description="عرض، تعديل، إلغاء، وترجيع مع تصحيح المخزون والأرباح."
      />
      <label className="invoice-search">
        <Search size={18} aria-hidden="true" />
        <input
          type="search"
          aria-label="بحث برقم الفاتورة أو اسم الزبون"
          placeholder="بحث برقم الفاتورة أو اسم الزبون"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setLimit(PAGE_STEP);
          }}
        />
      </label>
      {countText === null ? (
        <div className="empty-state">{emptyInvoicesText(searching)}</div>
      ) : (
        <div className="table-wrap">
          <table>
            <thead>
              <tr>
                <th>الفاتورة</th>
                <th>الزبون</th>
                <th>الإجمالي</th>
                <th>الحالة</th>
                <th>إجراءات</th>
              </tr>
            </thead>
            <tbody>
              {invoices.map((invoice) => {
                const status = invoiceStatusLabel(invoice);
                const note = statusNote(invoice);
                const live = isNotVoid(invoice);
                return (
                  <tr key={invoice.id} className="invoice-row">
                    <td>
                      <strong>{invoice.id}</strong>
                      <small>{formatDateTime(invoice.created_at)}</small>
                    </td>
                    <td>
                      {typeof invoice.client_name === "string" && invoice.client_name
                        ? invoice.client_name
                        : "-"}
                    </td>
                    <td>{formatMoney(invoice.total)}</td>
                    <td>
                      <span className={`status-chip ${status.tone}`}>{status.label}</span>
                      {note && <small>{note}</small>}
                    </td>
                    <td className="invoice-row-actions">
                      <button
                        type="button"
                        className="row-action"
                        onClick={() => setViewing(invoice)}
                      >
                        عرض
                      </button>
                      {live && mayAmend && (
                        <button
                          type="button"
                          className="row-action"
                          onClick={() => setAmending(invoice)}
                        >
                          تعديل
                        </button>
                      )}
                      {live && owner && (
                        <button
                          type="button"
                          className="row-action danger"
                          onClick={() => void voidInvoice(invoice)}
                        >
                          إلغاء
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {countText !== null && (
        <div className="invoice-foot">
          <span>{countText}</span>
          {invoices.length < matching && (
            <button
              type="button"
              className="ghost-button"
              onClick={() => setLimit(limit + PAGE_STEP)}
            >
              عرض المزيد
            </button>
          )}
        </div>
      )}
      {viewing && (
        <Modal title={viewing.id} onClose={() => setViewing(null)}>
          <InvoiceViewer
            invoice={viewing}
            shop={data.shop}
            onReturn={owner ? (item) => void returnItem(viewing, item) : undefined}
          />
        </Modal>
      )}
      {amending && (
        <AmendEditor
          invoice={amending}
          products={data.products}
          notify={notify}
          onClose={() => setAmending(null)}
          onSaved={() => {
            setAmending(null);
            void refreshAll();
          }}
        />
      )}
    </div>
  );
}
