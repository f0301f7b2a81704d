// The day's invoices as the data load asks them (the newest `limit` and every invoice of the
// business day, none dated ahead of the clock), kept per open database and brought up to date
// from the invoices changed since the last answer: the reload after a sale reads that sale, not
// the whole day again.
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  changeTriggers,
  compareSqliteText,
  dataVersion,
  frozen,
  noteKeys,
} from "../../storage/trackedList";
import { invoicesWithIdsWithin, newestInvoices } from "./invoiceRecordReads";

const CHANGES = "dafrel_changed_invoices";

const TRIGGERS = [
  ...changeTriggers(CHANGES, "invoices", "id"),
  ...changeTriggers(CHANGES, "invoice_lines", "invoice_id"),
  // Each record carries its creator's current name. A linked till's pull writes every user's
  // name each time, mostly unchanged: only a real change notes the user's invoices.
  `CREATE TEMP TRIGGER IF NOT EXISTS ${CHANGES}_user_name AFTER UPDATE OF id, name ON main.users` +
    ` WHEN OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name` +
    ` BEGIN ${noteKeys(CHANGES, "SELECT id AS k FROM invoices WHERE created_by IN (OLD.id, NEW.id)")}; END`,
  `CREATE TEMP TRIGGER IF NOT EXISTS ${CHANGES}_user_gone AFTER DELETE ON main.users` +
    ` BEGIN ${noteKeys(CHANGES, "SELECT id AS k FROM invoices WHERE created_by = OLD.id")}; END`,
];

/** An invoice's place in the newest-first order. */
interface Place {
  created_at: string;
  number: number;
}

/** Negative when `a` comes before `b`, newest first. */
function newestFirst(a: Place, b: Place): number {
  return compareSqliteText(b.created_at, a.created_at) || b.number - a.number;
}

interface Kept {
  dataVersion: number;
  limit: number;
  mark: string;
  /** Invoices dated after this (ahead of the clock when it was read) are not kept. */
  upTo: string;
  /** Every invoice at or after this place, up to `upTo`, is kept; null when every one is. */
  floor: Place | null;
  records: InvoiceRecord[];
  answer: InvoiceRecord[];
}

const kept = new WeakMap<DbHandle, Kept>();
const tracking = new WeakSet<DbHandle>();

/** Starts noting changed invoices now, so the first answer sends only its read. */
export async function trackDayInvoices(db: DbHandle): Promise<void> {
  if (tracking.has(db)) return;
  await db.run(`CREATE TEMP TABLE IF NOT EXISTS ${CHANGES} (key TEXT PRIMARY KEY) WITHOUT ROWID`);
  for (const trigger of TRIGGERS) await db.run(trigger);
  tracking.add(db);
}

/** The newest `size` kept records, `size` being `limit` or the day's count if larger. */
function settled(list: Omit<Kept, "answer">): Kept {
  let today = 0;
  while (
    today < list.records.length &&
    compareSqliteText(list.records[today].created_at, list.mark) >= 0
  )
    today++;
  const size = Math.max(list.limit, today);
  const answer = size >= list.records.length ? list.records : list.records.slice(0, size);
  return { ...list, answer };
}

async function readWhole(db: DbHandle, limit: number, mark: string, upTo: string): Promise<Kept> {
  await trackDayInvoices(db);
  // Emptied before the read, so a change made after it is still waiting next time.
  await db.run(`DELETE FROM temp.${CHANGES}`);
  const version = await dataVersion(db);
  // One invoice older than the day beyond the answer, so the kept list reaches past the mark.
  const records = (await newestInvoices(db, limit, mark, 1, upTo)).map(frozen);
  const floor = records.length < limit ? null : records[records.length - 1];
  return settled({ dataVersion: version, limit, mark, upTo, floor, records });
}

function merged(older: InvoiceRecord[], fresh: InvoiceRecord[]): InvoiceRecord[] {
  const records: InvoiceRecord[] = [];
  let next = 0;
  for (const record of older) {
    while (next < fresh.length && newestFirst(fresh[next], record) < 0) records.push(fresh[next++]);
    records.push(record);
  }
  while (next < fresh.length) records.push(fresh[next++]);
  return records;
}

/** What changed since the kept list was read, in one statement. */
interface Since {
  [column: string]: unknown;
  version: number;
  /** Invoices noted as changed. */
  changed: number;
  /** An invoice not noted as changed came within the list as the clock passed its date. */
  arrived: number;
}

const SINCE =
  `SELECT (SELECT data_version FROM pragma_data_version) AS version,` +
  ` (SELECT COUNT(*) FROM temp.${CHANGES}) AS changed,` +
  ` EXISTS (SELECT 1 FROM invoices WHERE created_at > ?1 AND created_at <= ?2` +
  ` AND id NOT IN (SELECT key FROM temp.${CHANGES})) AS arrived`;

async function broughtUpToDate(
  db: DbHandle,
  before: Kept,
  since: Since,
  upTo: string,
): Promise<Kept> {
  const { floor, limit, mark } = before;
  // More changes than the list holds (a history moved in): reading the list costs less than
  // reading them, and its answer stays the size of the list.
  if (since.arrived || since.changed > Math.max(limit, before.records.length))
    return readWhole(db, limit, mark, upTo);
  // The clock set back: invoices now ahead of it leave the list.
  const shown =
    compareSqliteText(upTo, before.upTo) < 0
      ? before.records.filter((record) => compareSqliteText(record.created_at, upTo) <= 0)
      : before.records;
  if (since.changed === 0) {
    if (shown === before.records) return before.upTo === upTo ? before : { ...before, upTo };
    if (floor && shown.length < limit) return readWhole(db, limit, mark, upTo);
    return settled({ ...before, upTo, records: shown });
  }
  const changed = await db.all<{ key: string }>(`DELETE FROM temp.${CHANGES} RETURNING key`);
  const keys = changed.map((row) => row.key);
  // Only the changed invoices that can enter the list are read: a change dated before it stays out.
  const fresh = (await invoicesWithIdsWithin(db, keys, { from: floor, mark, upTo })).map(frozen);
  const within: InvoiceRecord[] = [];
  for (const record of fresh) {
    if (!floor || newestFirst(record, floor) <= 0) within.push(record);
    // An invoice of the day dated before the kept ones (an import, a moved date): the kept list
    // no longer holds the whole day.
    else return readWhole(db, limit, mark, upTo);
  }
  const gone = new Set(keys);
  const records = merged(
    shown.filter((record) => !gone.has(record.id)),
    within,
  );
  // Dates moved back out of the kept list may leave fewer than the answer needs.
  if (floor && records.length < limit) return readWhole(db, limit, mark, upTo);
  return settled({ ...before, upTo, records });
}

/**
 * The newest `limit` invoices and every one at or after `mark`, newest first, none dated after
 * `now` (a clock set back leaves the invoices dated ahead to their date), as a full read answers
 * them. Records of unchanged invoices keep their identity, and so does the array while nothing
 * changed; neither may be changed, as later answers share them.
 */
export async function keptDayInvoices(
  db: DbHandle,
  limit: number,
  mark: string,
  now: string,
): Promise<InvoiceRecord[]> {
  const before = kept.get(db);
  try {
    let list: Kept;
    if (before === undefined || before.limit !== limit || before.mark !== mark) {
      list = await readWhole(db, limit, mark, now);
    } else {
      const [since] = await db.all<Since>(SINCE, [before.upTo, now]);
      // Another connection wrote to the file: its changes went past these triggers.
      list =
        since.version !== before.dataVersion
          ? await readWhole(db, limit, mark, now)
          : await broughtUpToDate(db, before, since, now);
    }
    kept.set(db, list);
    return list.answer;
  } catch (error) {
    // Whatever was taken from the change table is lost with the failure: start over.
    kept.delete(db);
    throw error;
  }
}
