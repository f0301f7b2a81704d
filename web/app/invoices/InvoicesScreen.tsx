// The invoices page: search, view, amend, void, and per-line returns.
import { Search } from "lucide-react";
import { useState } from "react";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { PageProps } from "../root/pageProps";
import { hasPermission } from "../signin/localSession";
import { Modal } from "../ui/Modal";
import { PageHead } from "../ui/PageHead";
import { WindowedList } from "../ui/WindowedList";
import { AmendEditor } from "./AmendEditor";
import { returnFlow, voidFlow } from "./invoiceChanges";
import { emptyInvoicesText, invoiceCountText } from "./invoiceLabels";
import { type InvoiceAction, InvoiceRow } from "./InvoiceRow";
import { InvoiceViewer } from "./InvoiceViewer";
import { PAGE_STEP, useInvoiceList } from "./useInvoiceList";

type InvoicesScreenProps = Pick<PageProps, "session" | "data" | "notify" | "refreshAll">;

const invoiceKey = (invoice: InvoiceRecord) => invoice.id;
// A row with its number and the date under it, as drawn at the usual widths.
const INVOICE_ROW_PX = 70;

export function InvoicesScreen({ session, data, notify, refreshAll }: InvoicesScreenProps) {
  const [query, setQuery] = useState("");
  const [limit, setLimit] = useState(PAGE_STEP);
  const [viewing, setViewing] = useState<InvoiceRecord | null>(null);
  const [amending, setAmending] = useState<InvoiceRecord | null>(null);
  const { invoices, matching } = useInvoiceList(query, limit, data.invoices, notify);
  const owner = session.merchant._isOwner;
  const mayAmend = hasPermission(session.permissions, "edit_invoices");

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

  const act = (action: InvoiceAction, invoice: InvoiceRecord) => {
    if (action === "view") setViewing(invoice);
    else if (action === "amend") setAmending(invoice);
    else void voidInvoice(invoice);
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
          <WindowedList
            items={invoices}
            itemKey={invoiceKey}
            rowHeight={INVOICE_ROW_PX}
            label="الفواتير"
            rowClassName="invoice-row"
            resetKey={query.trim()}
            table={{
              columns: 5,
              head: (
                <tr>
                  <th>الفاتورة</th>
                  <th>العميل</th>
                  <th>الإجمالي</th>
                  <th>الحالة</th>
                  <th>إجراءات</th>
                </tr>
              ),
            }}
            renderRow={(invoice) => (
              <InvoiceRow invoice={invoice} mayAmend={mayAmend} owner={owner} onAction={act} />
            )}
          />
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
