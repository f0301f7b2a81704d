/**
 * Expense rows: added, changed and voided, each with its audit row in one transaction. An expense
 * is never deleted; a voided one is gone from lists, reports and the books.
 */
import { DomainError } from "../../domain/errors";
import { parseJsonObject } from "../../domain/json";
import { toMinor } from "../../domain/money";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { newPrefixedId, omitKeys } from "../conventions";
import { EXPENSE_FIELDS, EXPENSE_ROW_SELECT, type ExpenseRow } from "./expenseRecords";

export type ExpenseInput = Record<string, unknown>;

/** Who writes and when: the acting user and the action's time. */
export interface ExpenseWriter {
  user_id: string;
  now: string;
}

function blankTitle(): DomainError {
  return new DomainError("INVALID", "اكتب وصف المصروف");
}

function notFound(): DomainError {
  return new DomainError("NOT_FOUND", "المصروف غير موجود");
}

/** The trimmed title; a blank one is refused. */
function checkedTitle(value: unknown): string {
  const title = value === undefined || value === null ? "" : String(value).trim();
  if (!title) throw blankTitle();
  return title;
}

/** Pounds to hundredths; a mistyped or negative amount is refused before the table sees it. */
function checkedAmount(value: unknown): number {
  const minor = toMinor(value, () => new DomainError("INVALID_AMOUNT", "اكتب مبلغ المصروف"));
  if (minor < 0) throw new DomainError("INVALID_AMOUNT", "مبلغ المصروف لا يكون بالسالب");
  return minor;
}

/** How the program writes a time; reports and the books compare times as text in this form. */
const PROGRAM_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
/** Another device's clock (an imported file) may run ahead; beyond a day it is no clock skew. */
const AHEAD_ALLOWED_MS = 24 * 60 * 60 * 1000;

/** The given time, or the action's time when none is given; a time in no report is refused. */
function checkedTime(value: unknown, now: string): string {
  if (value === undefined || value === null || value === "") return now;
  const ms = typeof value === "string" && PROGRAM_TIME.test(value) ? Date.parse(value) : NaN;
  if (!Number.isFinite(ms) || new Date(ms).toISOString() !== value)
    throw new DomainError("INVALID_TIME", "وقت المصروف غير صحيح");
  if (ms > Date.parse(now) + AHEAD_ALLOWED_MS)
    throw new DomainError("INVALID_TIME", "وقت المصروف في المستقبل");
  return value as string;
}

const categoryOf = (value: unknown): string | null =>
  value === undefined || value === null ? null : String(value);

const givenId = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

/** The expense when it exists and is not voided. */
export async function readExpense(db: DbHandle, id: string): Promise<ExpenseRow | null> {
  const [row] = await db.all<ExpenseRow>(
    `${EXPENSE_ROW_SELECT} WHERE id = ? AND voided_at IS NULL`,
    [id],
  );
  return row ?? null;
}

/** The expenses that count, newest first. */
export function listExpenses(db: DbHandle): Promise<ExpenseRow[]> {
  return db.all<ExpenseRow>(
    `${EXPENSE_ROW_SELECT} WHERE voided_at IS NULL ORDER BY created_at DESC, rowid DESC`,
  );
}

/** Adds one expense and answers its id: the given one, or a new "EX" id. */
export async function addExpense(
  db: DbHandle,
  input: ExpenseInput,
  writer: ExpenseWriter,
): Promise<string> {
  const title = checkedTitle(input.title);
  const amountMinor = checkedAmount(input.amount);
  const id = givenId(input.id) ?? newPrefixedId("EX");
  const createdAt = checkedTime(input.created_at, writer.now);
  await db.transaction(async () => {
    await db.run(
      "INSERT INTO expenses (id, title, amount_minor, category, extra_json, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      [
        id,
        title,
        amountMinor,
        categoryOf(input.category),
        JSON.stringify(omitKeys(input, EXPENSE_FIELDS)),
        writer.user_id,
        createdAt,
      ],
    );
    await writeAudit(db, "expense_create", "expense", id, writer.user_id, writer.now, {
      amount_minor: amountMinor,
    });
  });
  return id;
}

/** Changes the fields `upd` names; the others keep their stored values. */
export async function changeExpense(
  db: DbHandle,
  id: string,
  upd: ExpenseInput,
  writer: ExpenseWriter,
): Promise<void> {
  await db.transaction(async () => {
    const row = await readExpense(db, id);
    if (!row) throw notFound();
    const title = Object.hasOwn(upd, "title") ? checkedTitle(upd.title) : row.title;
    const amountMinor = Object.hasOwn(upd, "amount") ? checkedAmount(upd.amount) : row.amount_minor;
    const category = Object.hasOwn(upd, "category") ? categoryOf(upd.category) : row.category;
    const extra = { ...parseJsonObject(row.extra_json), ...omitKeys(upd, EXPENSE_FIELDS) };
    await db.run(
      "UPDATE expenses SET title = ?, amount_minor = ?, category = ?, extra_json = ? WHERE id = ?",
      [title, amountMinor, category, JSON.stringify(extra), id],
    );
    await writeAudit(db, "expense_update", "expense", id, writer.user_id, writer.now, upd);
  });
}

/**
 * Voids the expense (an unknown id changes nothing, but the attempt is audited). A void of an
 * expense already voided keeps its first time and writes no second audit row: pressing delete
 * twice, or from two windows, is one deletion.
 */
export async function voidExpense(db: DbHandle, id: string, writer: ExpenseWriter): Promise<void> {
  await db.transaction(async () => {
    const [row] = await db.all<{ voided_at: string | null }>(
      "SELECT voided_at FROM expenses WHERE id = ?",
      [id],
    );
    if (row?.voided_at) return;
    if (row) await db.run("UPDATE expenses SET voided_at = ? WHERE id = ?", [writer.now, id]);
    await writeAudit(db, "expense_void", "expense", id, writer.user_id, writer.now, {});
  });
}
