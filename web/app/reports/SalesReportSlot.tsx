import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";

export interface SalesReportSlotProps {
  token: string;
  notify: (text: string, type?: "ok" | "err") => void;
  shopName: string | null;
  dayStart: number;
  invoicesKey: InvoiceRecord[];
  expensesKey: ExpenseRecord[];
}

// SLOT: the period report panel (day, week and month, printing, WhatsApp and CSV) is built with
// the report printouts; it mounts here with these props once it lands, replacing this note.
export function SalesReportSlot(_props: SalesReportSlotProps) {
  return (
    <section className="panel" data-slot="sales-report-panel">
      <div className="empty-state compact">تقرير المبيعات غير متاح في هذه النسخة بعد.</div>
    </section>
  );
}
