import type { ActionAnswer } from "../../backend/actions/actionTable";
import type { PeriodDays } from "../../domain/ledger/accountsPeriod";
import type { DbCall } from "../products/productsPageProps";

export type AccountRow = ActionAnswer<"getAccounts">["accounts"][number];
export type JournalAnswer = ActionAnswer<"getJournal">;

export interface OpenedAccount {
  key: string;
  code: string;
  name: string;
}

/** What every tab of the accounts screen is handed. */
export interface TabProps {
  dbCall: DbCall;
  /** Raised by every change of the books, so every view reads again. */
  version: number;
  days: PeriodDays;
  onOpen: (account: OpenedAccount) => void;
}

export type Notify = (text: string, type?: "ok" | "err") => void;
