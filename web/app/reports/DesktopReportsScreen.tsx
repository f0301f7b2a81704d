import type { DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import { dayStartMinute } from "../../domain/dates";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbCall } from "../products/productsPageProps";
import { PageHead } from "../ui/PageHead";
import { AuditPanel } from "./AuditPanel";
import { CashDrawerPanel } from "./CashDrawerPanel";
import { SalesReportPanel } from "./SalesReportPanel";

export interface DesktopReportsScreenProps {
  data: {
    shop: Record<string, unknown> | null;
    invoices: InvoiceRecord[];
    expenses: ExpenseRecord[];
    debts: DebtTxnRecord[];
  };
  token: string;
  notify: (text: string, type?: "ok" | "err") => void;
  dbCall: DbCall;
}

/** The period report, the cash drawer and the audit log, one under the other. */
export function DesktopReportsScreen({ data, token, notify, dbCall }: DesktopReportsScreenProps) {
  const shopName = typeof data.shop?.name === "string" ? data.shop.name : null;
  return (
    <div className="reports-page">
      <PageHead
        eyebrow="Reports"
        title="التقارير"
        description="المبيعات والأرباح والمصاريف لكل يوم وأسبوع وشهر: تطبعها أو ترسلها على واتساب."
      />
      <SalesReportPanel
        token={token}
        notify={notify}
        shopName={shopName}
        dayStart={dayStartMinute(data.shop)}
        invoicesKey={data.invoices}
        expensesKey={data.expenses}
      />
      <CashDrawerPanel refreshKey={data.invoices} dbCall={dbCall} notify={notify} />
      <AuditPanel dbCall={dbCall} refreshKeys={[data.invoices, data.expenses, data.debts]} />
    </div>
  );
}
