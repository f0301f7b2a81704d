/**
 * The append-only part of the books (invoice events from audit rows, imported invoices) folded
 * once into totals per business day and account, and brought up to date from the last audit id
 * and invoice rowid seen, so a request's cost does not grow with the shop's whole history.
 * Kept in memory per database handle: a restore opens a new handle and so a new fold; a file
 * changed under the same handle is noticed by its last folded audit row.
 */
import { businessDate } from "../../domain/dates";
import type { LedgerEntry } from "../../domain/ledger/entries";
import { addToTotals, type AccountTotals } from "../../domain/ledger/statements";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce, type Runner } from "../queues/serialQueue";
import { readDayStartMinute } from "../shop/readShopSettings";
import { importedByRowid, importedInvoiceEntries } from "./importedInvoices";
import { EVENTS_BY_ID, readInvoiceEvents } from "./invoiceEvents";

/** Audit rows or invoices read in one main-queue job while a books request waits for the fold. */
export const FOLD_SLICE = 2_000;
/**
 * The same while the fold runs at idle: a sale pressed meanwhile waits for the slice under way,
 * and a large one takes 60–80 ms on a two-core till.
 */
export const IDLE_FOLD_SLICE = 500;

interface DayTotals {
  accounts: Map<string, { debit: number; credit: number }>;
  entries: number;
}

// The last folded audit row whole: another file under the same handle differs in it.
const SEAL = "json_array(action, entity, entity_id, user_id, detail_json, created_at)";

export class LedgerFold {
  private dayStart: number | null = null;
  private lastAuditId = 0;
  private mark: { id: number; seal: string } | null = null;
  private lastInvoiceRowid = 0;
  readonly days = new Map<string, DayTotals>();

  private reset(dayStart: number): void {
    this.dayStart = dayStart;
    this.lastAuditId = 0;
    this.mark = null;
    this.lastInvoiceRowid = 0;
    this.days.clear();
  }

  private add(entry: LedgerEntry): void {
    const day = businessDate(entry.date, this.dayStart!);
    let totals = this.days.get(day);
    if (!totals) {
      totals = { accounts: new Map(), entries: 0 };
      this.days.set(day, totals);
    }
    totals.entries++;
    for (const line of entry.lines) {
      const account = totals.accounts.get(line.account) ?? { debit: 0, credit: 0 };
      account.debit += line.debit_minor;
      account.credit += line.credit_minor;
      totals.accounts.set(line.account, account);
    }
  }

  /** Starts again when the day start changed or the folded rows are no longer the file's. */
  private async check(db: DbHandle): Promise<void> {
    const dayStart = await readDayStartMinute(db);
    if (dayStart !== this.dayStart) return this.reset(dayStart);
    if (this.mark === null) return;
    const row = await firstRow<{ seal: string }>(
      db,
      `SELECT ${SEAL} AS seal FROM audit_log WHERE id = ?`,
      [this.mark.id],
    );
    if (row?.seal !== this.mark.seal) this.reset(dayStart);
  }

  private async heads(db: DbHandle): Promise<{ audit: number; invoice: number }> {
    const row = await firstRow<{ audit: number | null; invoice: number | null }>(
      db,
      "SELECT (SELECT MAX(id) FROM audit_log) AS audit, (SELECT MAX(rowid) FROM invoices) AS invoice",
    );
    return { audit: row?.audit ?? 0, invoice: row?.invoice ?? 0 };
  }

  async backlog(db: DbHandle): Promise<number> {
    await this.check(db);
    const heads = await this.heads(db);
    return heads.audit - this.lastAuditId + (heads.invoice - this.lastInvoiceRowid);
  }

  /**
   * Folds at most `limit` audit rows, then, once they are all in, at most `limit` invoice rowids
   * for the imported invoices, each read once at its figures of the import. Answers whether the
   * fold has caught up.
   */
  async step(db: DbHandle, limit: number): Promise<boolean> {
    await this.check(db);
    const heads = await this.heads(db);
    if (heads.audit < this.lastAuditId || heads.invoice < this.lastInvoiceRowid) {
      this.reset(this.dayStart!);
    }
    const auditUpTo = Math.min(heads.audit, this.lastAuditId + limit);
    if (auditUpTo > this.lastAuditId) {
      // Added once the whole slice is read: a failure part way leaves the fold as it was.
      const entries: LedgerEntry[] = [];
      await readInvoiceEvents(db, EVENTS_BY_ID, [this.lastAuditId, auditUpTo], (entry) =>
        entries.push(entry),
      );
      for (const entry of entries) this.add(entry);
      this.lastAuditId = auditUpTo;
      this.mark = await firstRow<{ id: number; seal: string }>(
        db,
        `SELECT id, ${SEAL} AS seal FROM audit_log WHERE id <= ? ORDER BY id DESC LIMIT 1`,
        [auditUpTo],
      );
    }
    if (this.lastAuditId < heads.audit) return false;
    const invoiceUpTo = Math.min(heads.invoice, this.lastInvoiceRowid + limit);
    if (invoiceUpTo > this.lastInvoiceRowid) {
      const imported = await importedInvoiceEntries(
        db,
        ...importedByRowid(this.lastInvoiceRowid, invoiceUpTo),
      );
      for (const entry of imported) this.add(entry);
      this.lastInvoiceRowid = invoiceUpTo;
    }
    return this.lastInvoiceRowid >= heads.invoice;
  }

  /**
   * Totals of the folded days up to `toDay`, those before `fromDay` as openings; with `only`,
   * of those accounts alone.
   */
  totals(fromDay: string | null, toDay: string | null, only?: ReadonlySet<string>): AccountTotals {
    const totals: AccountTotals = new Map();
    for (const [day, folded] of this.days) {
      if (toDay !== null && day > toDay) continue;
      const part = fromDay !== null && day < fromDay ? "opening" : "movement";
      for (const [account, t] of folded.accounts)
        if (!only || only.has(account)) addToTotals(totals, account, part, t.debit, t.credit);
    }
    return totals;
  }

  /** Folded entries dated in the business days [fromDay, toDay]. */
  entryCount(fromDay: string | null, toDay: string | null): number {
    let count = 0;
    for (const [day, folded] of this.days) {
      if ((toDay === null || day <= toDay) && (fromDay === null || day >= fromDay))
        count += folded.entries;
    }
    return count;
  }

  /** The latest business day from which at least `count` folded entries up to `toDay` lie. */
  dayHolding(count: number, toDay: string | null): string | null {
    const days = [...this.days.keys()]
      .filter((day) => toDay === null || day <= toDay)
      .sort()
      .reverse();
    let seen = 0;
    for (const day of days) {
      seen += this.days.get(day)!.entries;
      if (seen >= count) return day;
    }
    return null;
  }
}

/** How idle catching up runs: its slices as background jobs, each after a quiet spell. */
export interface IdleSlices {
  run: Runner;
  quiet(): Promise<void>;
}

interface CatchUp {
  done: Promise<void>;
  /** A request waits for the fold: the slices left run one after another, `slice` rows each. */
  hurry(slice: number): void;
}

const folds = new WeakMap<DbHandle, LedgerFold>();
const mainQueues = new WeakMap<DbHandle, Runner>();
const idleSlices = new WeakMap<DbHandle, IdleSlices>();
const catchingUp = new WeakMap<DbHandle, CatchUp>();

export function ledgerFoldOf(db: DbHandle): LedgerFold {
  let fold = folds.get(db);
  if (!fold) {
    fold = new LedgerFold();
    folds.set(db, fold);
  }
  return fold;
}

/** Forgets the fold, after the file's contents were replaced in bulk (restore, import). */
export function dropLedgerFold(db: DbHandle): void {
  folds.delete(db);
}

/**
 * The main queue of the live database, through which a long first fold runs in slices; with
 * `idle`, a fold started at idle gives way to the cashier: each slice waits for a quiet spell.
 */
export function attachLedgerQueue(db: DbHandle, mainQueue: Runner, idle?: IdleSlices): void {
  mainQueues.set(db, mainQueue);
  if (idle) idleSlices.set(db, idle);
}

/**
 * Folds in slices, each its own main-queue job, so whatever queued meanwhile runs before the
 * next one; paced by `idle` until a request hurries it to its own slice size. One run per handle
 * at a time; a dropped fold stops it at the next slice.
 */
function catchUpInSlices(
  db: DbHandle,
  mainQueue: Runner,
  slice: number,
  idle?: IdleSlices,
): CatchUp {
  const running = catchingUp.get(db);
  if (running) {
    if (!idle) running.hurry(slice);
    return running;
  }
  const fold = ledgerFoldOf(db);
  let size = slice;
  let wake = (): void => undefined;
  const hurried = new Promise<"hurried">((resolve) => (wake = () => resolve("hurried")));
  const hurry = (hurriedSize: number) => {
    size = hurriedSize;
    wake();
  };
  let paced = idle;
  const step = async () => folds.get(db) !== fold || fold.step(db, size);
  const done = (async () => {
    for (;;) {
      if (paced && (await Promise.race([paced.quiet(), hurried])) === "hurried") paced = undefined;
      if (await (paced ? paced.run(step) : mainQueue(step))) return;
    }
  })().finally(() => catchingUp.delete(db));
  const run = { done, hurry };
  catchingUp.set(db, run);
  return run;
}

/**
 * Idle work of the main queue: a fold more than a slice behind (after boot, a restore, an
 * import or a new day start) starts catching up in small slices, so the first books request
 * after it need not fold years of history. Runs inside a main-queue job; it only starts the
 * slices.
 */
export async function foldWhenIdle(db: DbHandle, slice = IDLE_FOLD_SLICE): Promise<void> {
  const mainQueue = mainQueues.get(db);
  if (!mainQueue || catchingUp.has(db)) return;
  if ((await ledgerFoldOf(db).backlog(db)) <= slice) return;
  catchUpInSlices(db, mainQueue, slice, idleSlices.get(db)).done.catch((error) =>
    console.error("[dafrel] folding the books failed", error),
  );
}

/**
 * Answers with the fold brought up to date. A long way behind, and with the main queue known,
 * the catching up runs as one main-queue job per slice after the main queue is released, so a
 * sale waits at most one slice.
 */
export async function withCurrentFold<T>(
  db: DbHandle,
  answer: (fold: LedgerFold) => Promise<T>,
  slice = FOLD_SLICE,
): Promise<T | QueuedJob<T>> {
  const mainQueue = mainQueues.get(db);
  if (mainQueue && (catchingUp.has(db) || (await ledgerFoldOf(db).backlog(db)) > slice)) {
    return new QueuedJob(runAtOnce, async () => {
      await catchUpInSlices(db, mainQueue, slice).done;
      return mainQueue(async () => {
        const fold = ledgerFoldOf(db);
        while (!(await fold.step(db, slice))) {
          // Rows written since the last slice.
        }
        return answer(fold);
      });
    });
  }
  const fold = ledgerFoldOf(db);
  while (!(await fold.step(db, Number.MAX_SAFE_INTEGER))) {
    // One step reads everything; a second only when rows arrived between its reads.
  }
  return answer(fold);
}
