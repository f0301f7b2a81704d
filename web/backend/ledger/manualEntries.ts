/** What the owner writes into the books by hand: own accounts, entries, and their reversals. */
import { businessDate, dayRange } from "../../domain/dates";
import { DomainError } from "../../domain/errors";
import { collapseSpaces, TOP_ACCOUNT_CODES } from "../../domain/ledger/chart";
import { minorOrNaN } from "../../domain/money";
import { cutToCodePoints } from "../../domain/text";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { writeAudit } from "../audit/auditLog";
import { readDayStartMinute } from "../shop/readShopSettings";
import { loadChart } from "./ledgerSources";

interface Writer {
  user_id: string;
  now: string;
}

export async function addUserAccount(
  db: DbHandle,
  input: { name?: unknown; parent?: unknown },
  writer: Writer,
): Promise<{ code: string; name: string; parent: string }> {
  const name = cutToCodePoints(collapseSpaces(input.name), 60);
  if (!name) throw new DomainError("INVALID", "اكتب اسم الحساب");
  const parent = typeof input.parent === "string" ? input.parent : String(input.parent ?? "");
  if (!TOP_ACCOUNT_CODES.includes(parent))
    throw new DomainError("INVALID", "اختر تحت أي حساب رئيسي");
  return db.transaction(async () => {
    const chart = await loadChart(db);
    if (chart.some((account) => collapseSpaces(account.name) === name))
      throw new DomainError("DUPLICATE", `يوجد حساب باسم «${name}»`);
    const codes = new Set(chart.map((account) => account.code));
    let n = 1;
    while (codes.has(`${parent}${n}`)) n++;
    const code = `${parent}${n}`;
    await db.run(
      "INSERT INTO accounts (code, name, parent, created_by, created_at) VALUES (?, ?, ?, ?, ?)",
      [code, name, parent, writer.user_id, writer.now],
    );
    await writeAudit(db, "account_add", "account", code, writer.user_id, writer.now, {
      name,
      parent,
    });
    return { code, name, parent };
  });
}

export interface ManualLineInput {
  account?: unknown;
  debit_minor: number;
  credit_minor: number;
}

const HOUR_MS = 3_600_000;

/** The instant a manual entry counts at: now for today or no day, else noon-ish of that day. */
export async function manualEntryDate(db: DbHandle, day: unknown, now: string): Promise<string> {
  const dayStart = await readDayStartMinute(db);
  if (day === undefined || day === null || day === "" || day === businessDate(now, dayStart))
    return now;
  const { from } = dayRange(day, null, dayStart);
  return new Date(Date.parse(from!) + 12 * HOUR_MS).toISOString();
}

export async function postManualEntry(
  db: DbHandle,
  input: { date: string; memo?: unknown; lines: ManualLineInput[] },
  writer: Writer,
): Promise<{ id: number; amount_minor: number }> {
  const memo = cutToCodePoints(collapseSpaces(input.memo), 200);
  if (!memo) throw new DomainError("INVALID", "اكتب بيان القيد");
  const time = Date.parse(input.date);
  if (Number.isNaN(time)) throw new DomainError("INVALID", "تاريخ القيد غير صحيح");
  if (time > Date.parse(writer.now) + 24 * HOUR_MS)
    throw new DomainError("INVALID", "تاريخ القيد في المستقبل");
  const lines = input.lines.filter((line) => !(line.debit_minor === 0 && line.credit_minor === 0));
  if (lines.length < 2) throw new DomainError("INVALID", "القيد سطران على الأقل: مدين ودائن");
  if (lines.length > 30) throw new DomainError("INVALID", "القيد طويل جدًا");
  return db.transaction(async () => {
    const chart = await loadChart(db);
    const byKey = new Map(chart.map((account) => [account.key, account]));
    for (const line of lines) {
      const account = byKey.get(String(line.account ?? ""));
      if (!account || account.group) throw new DomainError("INVALID", "اختر حسابًا لكل سطر");
      if (!account.manual)
        throw new DomainError("NOT_MANUAL", `«${account.name}» يأتي من شاشته وحدها، لا بقيد يدوي`);
      const { debit_minor: d, credit_minor: c } = line;
      const whole = Number.isSafeInteger(d) && Number.isSafeInteger(c) && d >= 0 && c >= 0;
      if (!whole || d > 0 === c > 0)
        throw new DomainError("INVALID_AMOUNT", "كل سطر مدين أو دائن، بمبلغ صحيح");
    }
    const debit = lines.reduce((s, l) => s + l.debit_minor, 0);
    const credit = lines.reduce((s, l) => s + l.credit_minor, 0);
    if (debit !== credit)
      throw new DomainError("UNBALANCED", "القيد غير متوازن: المدين لا يساوي الدائن");
    await db.run(
      "INSERT INTO journal_entries (date, memo, reverses, created_by, created_at) VALUES (?, ?, NULL, ?, ?)",
      [new Date(time).toISOString(), memo, writer.user_id, writer.now],
    );
    const id = (await firstRow<{ id: number }>(db, "SELECT MAX(id) AS id FROM journal_entries"))!
      .id;
    for (const line of lines)
      await db.run(
        "INSERT INTO journal_lines (entry_id, account, debit_minor, credit_minor) VALUES (?, ?, ?, ?)",
        [id, String(line.account), line.debit_minor, line.credit_minor],
      );
    await writeAudit(db, "journal_post", "journal", String(id), writer.user_id, writer.now, {
      memo,
      amount_minor: debit,
    });
    return { id, amount_minor: debit };
  });
}

export async function reverseManualEntry(
  db: DbHandle,
  input: { id?: unknown; reason?: unknown },
  writer: Writer,
): Promise<{ id: number; reverses: number }> {
  const reason = cutToCodePoints(collapseSpaces(input.reason), 160);
  if (!reason) throw new DomainError("REASON_REQUIRED", "اكتب سبب عكس القيد");
  return db.transaction(async () => {
    const entry = await firstRow<{ id: number; reverses: number | null }>(
      db,
      "SELECT id, reverses FROM journal_entries WHERE id = ?",
      [Number(input.id)],
    );
    if (!entry) throw new DomainError("NOT_FOUND", "القيد غير موجود");
    if (entry.reverses !== null)
      throw new DomainError("INVALID", "هذا قيد عكسي؛ لتصحيحه اكتب قيدًا جديدًا");
    if (await firstRow(db, "SELECT id FROM journal_entries WHERE reverses = ?", [entry.id]))
      throw new DomainError("ALREADY_REVERSED", "عُكس هذا القيد من قبل");
    await db.run(
      "INSERT INTO journal_entries (date, memo, reverses, created_by, created_at) VALUES (?, ?, ?, ?, ?)",
      [writer.now, `عكس القيد ${entry.id}: ${reason}`, entry.id, writer.user_id, writer.now],
    );
    const id = (await firstRow<{ id: number }>(db, "SELECT MAX(id) AS id FROM journal_entries"))!
      .id;
    await db.run(
      `INSERT INTO journal_lines (entry_id, account, debit_minor, credit_minor)
       SELECT ?, account, credit_minor, debit_minor FROM journal_lines WHERE entry_id = ? ORDER BY id`,
      [id, entry.id],
    );
    await writeAudit(
      db,
      "journal_reverse",
      "journal",
      String(entry.id),
      writer.user_id,
      writer.now,
      {
        reason,
        reversal_id: id,
      },
    );
    return { id, reverses: entry.id };
  });
}

/** Pounds to hundredths for a manual line; a mistyped amount stays NaN and is refused. */
export const lineMinor = (value: unknown): number =>
  value === undefined || value === null || value === "" ? 0 : minorOrNaN(value);
