import { AccountLink, amountText, balanceText } from "./figures";
import type { TabProps } from "./accountsTypes";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

export function TrialBalanceTab({ dbCall, version, days, onOpen }: TabProps) {
  const load = useAccountsQuery(
    () => dbCall("getTrialBalance", days),
    [dbCall, version, days.from_day, days.to_day],
  );
  const body = () => {
    const waiting = notReady(load);
    if (waiting || load.kind !== "ready") return waiting;
    const trial = load.value;
    const opening = days.from_day !== null;
    return (
      <div className="table-wrap">
        <table className="trial-balance">
          <thead>
            <tr>
              <th>الرمز</th>
              <th>الحساب</th>
              {opening && <th>رصيد سابق</th>}
              <th>مدين</th>
              <th>دائن</th>
              <th>الرصيد</th>
            </tr>
          </thead>
          <tbody>
            {trial.rows.map((row) => (
              <tr key={row.key}>
                <td>{row.code}</td>
                <td>
                  <AccountLink account={row} onOpen={onOpen} />
                </td>
                {opening && <td>{balanceText(row.opening)}</td>}
                <td>{amountText(row.debit)}</td>
                <td>{amountText(row.credit)}</td>
                <td>{balanceText(row.closing)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td />
              <td>المجموع</td>
              {opening && <td />}
              <td>{amountText(trial.debit)}</td>
              <td>{amountText(trial.credit)}</td>
              <td>
                {amountText(trial.closing_debit)} / {amountText(trial.closing_credit)}
              </td>
            </tr>
          </tfoot>
        </table>
      </div>
    );
  };
  return (
    <section className="panel accounts-tab">
      <div className="panel-title">ميزان المراجعة</div>
      {body()}
      <p className="derived-note">
        مجموع المدين = مجموع الدائن، والأرصدة المدينة = الأرصدة الدائنة. إن اختلفا فهناك خطأ في
        البرنامج: أخبرنا فورًا.
      </p>
    </section>
  );
}
