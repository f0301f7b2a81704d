import { Plus } from "lucide-react";
import { useState } from "react";
import { initiallyFolded, hiddenByFold } from "../../domain/ledger/accountTree";
import { formatNumber } from "../format/format";
import { AccountLink } from "./figures";
import type { AccountRow, Notify, TabProps } from "./accountsTypes";
import { NewAccountForm } from "./NewAccountForm";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

const debitOf = (row: AccountRow) => (row.balance > 0 ? row.balance : 0);
const creditOf = (row: AccountRow) => (row.balance < 0 ? -row.balance : 0);
const figure = (n: number) => (Math.abs(n) < 0.005 ? "—" : formatNumber(n));

export function AccountsTreeTab({
  dbCall,
  version,
  onOpen,
  notify,
  onChanged,
}: Omit<TabProps, "days"> & { notify: Notify; onChanged: () => void }) {
  const load = useAccountsQuery(() => dbCall("getAccounts", {}), [dbCall, version]);
  const [adding, setAdding] = useState(false);
  // Folds the user changed; the others follow the starting rule.
  const [toggled, setToggled] = useState<ReadonlyMap<string, boolean>>(new Map());

  const body = () => {
    const waiting = notReady(load);
    if (waiting || load.kind !== "ready") return waiting;
    const rows = load.value.accounts;
    const startFolded = initiallyFolded(rows);
    const folded = new Set(
      rows
        .filter((row) => row.group && (toggled.get(row.key) ?? startFolded.has(row.key)))
        .map((row) => row.key),
    );
    const hidden = hiddenByFold(rows, folded);
    const top = rows.filter((row) => row.parent === null);
    const toggle = (key: string) =>
      setToggled((current) => new Map(current).set(key, !folded.has(key)));
    return (
      <div className="table-wrap">
        <table className="accounts-tree">
          <thead>
            <tr>
              <th>الرمز</th>
              <th>الحساب</th>
              <th>مدين</th>
              <th>دائن</th>
            </tr>
          </thead>
          <tbody>
            {rows
              .filter((row) => !hidden.has(row.key))
              .map((row) => (
                <tr key={row.key} className={row.group ? "group-row" : undefined}>
                  <td>{row.code}</td>
                  <td style={{ paddingInlineStart: 10 + 18 * row.level }}>
                    {row.group && rows.some((child) => child.parent === row.key) && (
                      <button
                        type="button"
                        className="fold-button"
                        aria-label={`${folded.has(row.key) ? "افتح" : "اطوِ"} ${row.name}`}
                        aria-expanded={!folded.has(row.key)}
                        onClick={() => toggle(row.key)}
                      >
                        {folded.has(row.key) ? "+" : "−"}
                      </button>
                    )}
                    <AccountLink account={row} onOpen={onOpen} />
                  </td>
                  <td>{figure(debitOf(row))}</td>
                  <td>{figure(creditOf(row))}</td>
                </tr>
              ))}
          </tbody>
          <tfoot>
            <tr>
              <td />
              <td>المجموع</td>
              <td>{figure(top.reduce((sum, row) => sum + debitOf(row), 0))}</td>
              <td>{figure(top.reduce((sum, row) => sum + creditOf(row), 0))}</td>
            </tr>
          </tfoot>
        </table>
      </div>
    );
  };

  return (
    <section className="panel accounts-tab">
      <div className="panel-title">
        شجرة الحسابات
        <button type="button" className="secondary-button" onClick={() => setAdding(true)}>
          <Plus size={16} aria-hidden="true" /> حساب جديد
        </button>
      </div>
      {adding && (
        <NewAccountForm
          dbCall={dbCall}
          notify={notify}
          onClose={() => setAdding(false)}
          onAdded={() => {
            setAdding(false);
            onChanged();
          }}
        />
      )}
      {body()}
      <p className="derived-note">
        المجموعان متساويان دائمًا: كل قيد مدين ودائن بالمبلغ نفسه. تُبنى الدفاتر من المبيعات والديون
        والمصاريف وجرد الصندوق والبضاعة التالفة والقيود اليدوية؛ المشتريات والموردون والمخزون ليست
        فيها، وتُحسب تكلفة البضاعة المباعة من مال صاحب المحل عند بيعها.
      </p>
    </section>
  );
}
