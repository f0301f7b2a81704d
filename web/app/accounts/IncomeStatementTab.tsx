import { AccountLink, amountText } from "./figures";
import type { TabProps } from "./accountsTypes";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

type Line = { key: string; code: string; name: string; amount: number };

export function IncomeStatementTab({ dbCall, version, days, onOpen }: TabProps) {
  const load = useAccountsQuery(
    () => dbCall("getIncomeStatement", days),
    [dbCall, version, days.from_day, days.to_day],
  );
  const lines = (rows: Line[]) =>
    rows.map((row) => (
      <tr key={row.key}>
        <td>{row.code}</td>
        <td>
          <AccountLink account={row} onOpen={onOpen} />
        </td>
        <td>{amountText(row.amount)}</td>
      </tr>
    ));
  const body = () => {
    const waiting = notReady(load);
    if (waiting || load.kind !== "ready") return waiting;
    const income = load.value;
    const loss = income.profit < 0;
    return (
      <div className="table-wrap">
        <table className="income-statement">
          <tbody>
            <tr className="group-row">
              <td colSpan={3}>الإيرادات</td>
            </tr>
            {lines(income.revenue)}
            <tr className="total-row">
              <td />
              <td>صافي الإيرادات</td>
              <td>{amountText(income.revenue_total)}</td>
            </tr>
            <tr className="group-row">
              <td colSpan={3}>المصاريف</td>
            </tr>
            {lines(income.expenses)}
            <tr className="total-row">
              <td />
              <td>مجموع المصاريف</td>
              <td>{amountText(income.expenses_total)}</td>
            </tr>
            <tr className={loss ? "result-row loss" : "result-row"}>
              <td />
              <td>{loss ? "صافي الخسارة" : "صافي الربح"}</td>
              <td>{amountText(Math.abs(income.profit))}</td>
            </tr>
          </tbody>
        </table>
      </div>
    );
  };
  return (
    <section className="panel accounts-tab">
      <div className="panel-title">الأرباح والخسائر</div>
      {body()}
      <p className="derived-note">
        المبيعات بعد الإلغاء والتعديل، والترجيع في «مردودات المبيعات» يوم حدوثه. كلفة المبيعات بكلفة
        الأصناف يوم بيعها، كما في ربح التقارير.
      </p>
    </section>
  );
}
