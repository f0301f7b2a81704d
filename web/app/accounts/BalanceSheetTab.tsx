import { useState } from "react";
import { formatNumber } from "../format/format";
import { DayInput } from "./DayInput";
import { AccountLink, amountText } from "./figures";
import type { TabProps } from "./accountsTypes";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

type Line = { key: string; code: string; name: string; amount: number };

export function BalanceSheetTab({
  dbCall,
  version,
  today,
  onOpen,
}: Omit<TabProps, "days"> & { today: string }) {
  const [atDay, setAtDay] = useState(today);
  const load = useAccountsQuery(
    () => dbCall("getBalanceSheet", { at_day: atDay }),
    [dbCall, version, atDay],
  );
  const section = (title: string, rows: Line[], total: number, extra?: React.ReactNode) => (
    <>
      <tr className="group-row">
        <td colSpan={3}>{title}</td>
      </tr>
      {rows.map((row) => (
        <tr key={row.key}>
          <td>{row.code}</td>
          <td>
            <AccountLink account={row} onOpen={onOpen} />
          </td>
          <td>{amountText(row.amount)}</td>
        </tr>
      ))}
      {extra}
      <tr className="total-row">
        <td />
        <td>مجموع {title}</td>
        <td>{amountText(total)}</td>
      </tr>
    </>
  );
  const body = () => {
    const waiting = notReady(load);
    if (waiting || load.kind !== "ready") return waiting;
    const sheet = load.value;
    return (
      <>
        <div className="table-wrap">
          <table className="balance-sheet">
            <tbody>
              {section("الأصول", sheet.assets, sheet.assets_total)}
              {section("الخصوم", sheet.liabilities, sheet.liabilities_total)}
              {section(
                "حقوق صاحب المحل",
                sheet.equity,
                sheet.equity_total,
                <tr>
                  <td />
                  <td>أرباح المحل حتى هذا اليوم</td>
                  <td>{amountText(sheet.profit)}</td>
                </tr>,
              )}
            </tbody>
          </table>
        </div>
        {sheet.balanced ? (
          <p className="sheet-status ok">
            متوازنة: الأصول {formatNumber(sheet.assets_total)} = الخصوم وحقوق صاحب المحل{" "}
            {formatNumber(sheet.liabilities_total + sheet.equity_total)}
          </p>
        ) : (
          <p className="sheet-status short">غير متوازنة: هذا خطأ في البرنامج، أخبرنا فورًا</p>
        )}
      </>
    );
  };
  return (
    <section className="panel accounts-tab">
      <div className="panel-title">الميزانية</div>
      <DayInput
        label="في نهاية يوم"
        required
        value={atDay}
        today={today}
        onDay={(day) => setAtDay(day ?? today)}
      />
      {body()}
      <p className="derived-note">
        «جاري صاحب المحل»: ما وضعه في المحل (البضاعة والمصاريف التي دفعها) ناقص ما أخذه من الصندوق
        عند عدّه. رصيد الصندوق صحيح إذا سُجّل كل مال أُخذ منه: عدّ الصندوق يسجّله.
      </p>
    </section>
  );
}
