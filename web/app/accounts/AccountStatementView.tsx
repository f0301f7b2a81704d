import { X } from "lucide-react";
import { formatDate, formatTime } from "./entryTime";
import { amountText, balanceText } from "./figures";
import type { OpenedAccount, TabProps } from "./accountsTypes";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

export function AccountStatementView({
  dbCall,
  version,
  days,
  account,
  period,
  onClose,
}: Omit<TabProps, "onOpen"> & {
  account: OpenedAccount;
  period: React.ReactNode;
  onClose: () => void;
}) {
  const load = useAccountsQuery(
    () => dbCall("getAccountStatement", { account: account.key, ...days }),
    [dbCall, version, account.key, days.from_day, days.to_day],
  );
  const body = () => {
    const waiting = notReady(load, "جارٍ تجهيز الكشف…");
    if (waiting || load.kind !== "ready") return waiting;
    const statement = load.value;
    return (
      <>
        <div className="statement-summary">
          <span>
            مدين <strong>{amountText(statement.debit)}</strong>
          </span>
          <span>
            دائن <strong>{amountText(statement.credit)}</strong>
          </span>
          <span>
            الرصيد <strong>{balanceText(statement.closing)}</strong>
          </span>
        </div>
        {statement.rows.length === 0 ? (
          <div className="empty-state compact">لا حركات في هذه الفترة</div>
        ) : (
          <div className="table-wrap">
            <table>
              <thead>
                <tr>
                  <th>التاريخ</th>
                  <th>البيان</th>
                  <th>مدين</th>
                  <th>دائن</th>
                  <th>الرصيد</th>
                </tr>
              </thead>
              <tbody>
                {days.from_day && (
                  <tr className="opening-row">
                    <td />
                    <td>رصيد سابق</td>
                    <td />
                    <td />
                    <td>{balanceText(statement.opening)}</td>
                  </tr>
                )}
                {statement.rows.map((row) => (
                  <tr key={row.key}>
                    <td>
                      {formatDate(row.date)} <small>{formatTime(row.date)}</small>
                    </td>
                    <td>{row.memo}</td>
                    <td>{amountText(row.debit)}</td>
                    <td>{amountText(row.credit)}</td>
                    <td>{balanceText(row.balance)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </>
    );
  };
  return (
    <section className="panel account-statement">
      <div className="panel-title">
        كشف حساب {account.code} — {account.name}
        <button type="button" className="icon-button" aria-label="أغلق الكشف" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
      </div>
      {period}
      {body()}
    </section>
  );
}
