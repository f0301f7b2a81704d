// The clients and the debt movements as `getClients` and `getDebtTxns` answer them, kept per open
// database and brought up to date from the rows changed since the last answer.
import {
  changeTriggers,
  noteKeys,
  trackedList,
  type TrackedListSpec,
} from "../../storage/trackedList";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  CLIENT_RECORD_SELECT,
  clientForUi,
  DEBT_TXN_RECORD_SELECT,
  debtTxnForUi,
  type ClientRecord,
  type ClientRow,
  type DebtTxnRecord,
  type DebtTxnRow,
} from "./clientRecords";

const CLIENT_CHANGES = "dafrel_changed_clients";
const DEBT_CHANGES = "dafrel_changed_debts";

export const CLIENT_LIST: TrackedListSpec<ClientRow, ClientRecord> = {
  changes: CLIENT_CHANGES,
  keyType: "TEXT",
  triggers: changeTriggers(CLIENT_CHANGES, "clients", "id"),
  selectAll: `${CLIENT_RECORD_SELECT} WHERE archived = 0 ORDER BY created_at, rowid`,
  selectChanged: `${CLIENT_RECORD_SELECT} WHERE archived = 0 AND id IN (SELECT value FROM json_each(?1)) ORDER BY created_at, rowid`,
  keyOf: (row) => row.id,
  orderOf: (row) => ({ at: row.created_at, seq: row.list_seq ?? 0 }),
  record: clientForUi,
};

export const DEBT_LIST: TrackedListSpec<DebtTxnRow, DebtTxnRecord> = {
  changes: DEBT_CHANGES,
  keyType: "INTEGER",
  triggers: [
    ...changeTriggers(DEBT_CHANGES, "debt_txns", "id"),
    // Each movement carries its client's current name.
    `CREATE TEMP TRIGGER IF NOT EXISTS ${DEBT_CHANGES}_client_name AFTER UPDATE OF id, name ON main.clients` +
      ` BEGIN ${noteKeys(DEBT_CHANGES, "SELECT id AS k FROM debt_txns WHERE client_id IN (OLD.id, NEW.id)")}; END`,
  ],
  selectAll: `${DEBT_TXN_RECORD_SELECT} ORDER BY d.created_at, d.id`,
  selectChanged: `${DEBT_TXN_RECORD_SELECT} WHERE d.id IN (SELECT value FROM json_each(?1)) ORDER BY d.created_at, d.id`,
  keyOf: (row) => row.id,
  orderOf: (row) => ({ at: row.created_at, seq: row.id }),
  record: debtTxnForUi,
};

/** The clients not archived, oldest first, as a full read answers them. */
export function listClients(db: DbHandle): Promise<ClientRecord[]> {
  return trackedList(db, CLIENT_LIST).read();
}

/** Every debt movement, oldest first, as a full read answers them. */
export function listDebtTxns(db: DbHandle): Promise<DebtTxnRecord[]> {
  return trackedList(db, DEBT_LIST).read();
}
