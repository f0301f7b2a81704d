import type { SalesReport } from "../../backend/reports/reportForUi";
import { formatMoney, formatNumber } from "../format/format";

type Cashier = SalesReport["cashiers"][number];

function Cells({ row }: { row: Omit<Cashier, "user_id" | "name"> }) {
  return (
    <>
      <td>{formatNumber(row.invoices)}</td>
      <td>{formatMoney(row.cash)}</td>
      <td>{formatMoney(row.card + row.wallet)}</td>
      <td>{formatMoney(row.debt)}</td>
      <td>{formatMoney(row.total)}</td>
    </>
  );
}

/** Each cashier's sales by way of payment, with a total row when there are several. */
export function CashierTable({ cashiers }: { cashiers: Cashier[] }) {
  const sum = (pick: (row: Cashier) => number) => cashiers.reduce((n, row) => n + pick(row), 0);
  const totals = {
    invoices: sum((row) => row.invoices),
    cash: sum((row) => row.cash),
    card: sum((row) => row.card),
    wallet: sum((row) => row.wallet),
    debt: sum((row) => row.debt),
    total: sum((row) => row.total),
  };
  return (
    <section className="report-cashiers">
      <div className="panel-title">مبيعات كل كاشير</div>
      <table className="cashier-table">
        <thead>
          <tr>
            <th>الكاشير</th>
            <th>الفواتير</th>
            <th>نقدي</th>
            <th>بطاقة ومحفظة</th>
            <th>آجل</th>
            <th>المجموع</th>
          </tr>
        </thead>
        <tbody>
          {cashiers.map((row) => (
            <tr key={row.user_id ?? row.name}>
              <td>{row.name}</td>
              <Cells row={row} />
            </tr>
          ))}
        </tbody>
        {cashiers.length > 1 && (
          <tfoot>
            <tr>
              <td>المجموع</td>
              <Cells row={totals} />
            </tr>
          </tfoot>
        )}
      </table>
      <p className="muted">
        الفاتورة لمن باعها أول مرة، حتى لو عدّلها غيره. الملغاة لا تُحسب، والمرتجع يُنقص من فاتورته.
      </p>
    </section>
  );
}
