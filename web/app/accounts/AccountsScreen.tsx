import { useMemo, useState } from "react";
import { dayStartMinute } from "../../domain/dates";
import { monthStart, periodDays } from "../../domain/ledger/accountsPeriod";
import type { DbCall } from "../products/productsPageProps";
import { useBusinessToday } from "../shared/useBusinessToday";
import { ChoiceChips } from "../ui/ChoiceChips";
import { PageHead } from "../ui/PageHead";
import { AccountStatementView } from "./AccountStatementView";
import { AccountsTreeTab } from "./AccountsTreeTab";
import type { Notify, OpenedAccount } from "./accountsTypes";
import { BalanceSheetTab } from "./BalanceSheetTab";
import { IncomeStatementTab } from "./IncomeStatementTab";
import { JournalTab } from "./JournalTab";
import { type PeriodChoice, PeriodPicker } from "./PeriodPicker";
import { TrialBalanceTab } from "./TrialBalanceTab";

type Tab = "tree" | "journal" | "trial" | "pl" | "bs";

export interface AccountsScreenProps {
  shop: unknown;
  notify: Notify;
  dbCall: DbCall;
  /** The clock, for tests; the page reads it again each minute to follow the business day. */
  now?: () => Date;
}

/** The double-entry books: every figure comes from one ledger action. */
export function AccountsScreen({
  shop,
  notify,
  dbCall,
  now = () => new Date(),
}: AccountsScreenProps) {
  const dayStart = dayStartMinute(shop);
  const today = useBusinessToday(dayStart, now);
  const [tab, setTab] = useState<Tab>("tree");
  const [period, setPeriod] = useState<PeriodChoice>({
    kind: "month",
    from: monthStart(today),
    to: today,
  });
  const [version, setVersion] = useState(0);
  const [opened, setOpened] = useState<OpenedAccount | null>(null);
  const days = useMemo(
    () => periodDays(period.kind, today, { from: period.from, to: period.to }),
    [period, today],
  );
  const changed = () => setVersion((n) => n + 1);
  const picker = <PeriodPicker period={period} today={today} onChange={setPeriod} />;
  const shared = { dbCall, version, days, onOpen: setOpened };

  const current = () => {
    switch (tab) {
      case "tree":
        return <AccountsTreeTab {...shared} notify={notify} onChanged={changed} />;
      case "journal":
        return <JournalTab {...shared} today={today} notify={notify} onChanged={changed} />;
      case "trial":
        return <TrialBalanceTab {...shared} />;
      case "pl":
        return <IncomeStatementTab {...shared} />;
      case "bs":
        return <BalanceSheetTab {...shared} today={today} />;
    }
  };

  return (
    <div className="accounts-page">
      <PageHead
        eyebrow="Accounts"
        title="الحسابات"
        description="حسابات المحل بالقيد المزدوج. أرصدتها من البيع والديون والمصاريف وعدّ الصندوق، والقيد اليدوي لما يجري خارجها."
      />
      <ChoiceChips
        label="الحسابات"
        className="accounts-tabs"
        value={tab}
        onChange={(next) => {
          setOpened(null);
          setTab(next);
        }}
        options={[
          ["tree", "الشجرة"],
          ["journal", "القيود"],
          ["trial", "ميزان المراجعة"],
          ["pl", "الأرباح والخسائر"],
          ["bs", "الميزانية"],
        ]}
      />
      {(tab === "journal" || tab === "trial" || tab === "pl") && !opened && picker}
      {opened && (
        <AccountStatementView
          dbCall={dbCall}
          version={version}
          days={days}
          account={opened}
          period={picker}
          onClose={() => setOpened(null)}
        />
      )}
      {current()}
    </div>
  );
}
