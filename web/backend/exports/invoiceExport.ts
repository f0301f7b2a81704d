import { dayRange } from "../../domain/dates";
import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readDayStartMinute } from "../shop/readShopSettings";

export interface ExportedInvoice {
  id: string;
  client: string;
  total: number;
  profit: number;
  date: string;
}

type ExportRow = {
  id: string;
  extra_json: string | null;
  linked_client: string | null;
  total_minor: number;
  profit_minor: number;
  created_at: string;
};

function storedClientName(row: ExportRow): string {
  const name = parseJsonObject(row.extra_json).client_name;
  return typeof name === "string" ? name : "";
}

/** Posted invoices of the business days from `fromDay` to `toDay` (either open), newest first. */
export async function exportedInvoices(
  db: DbHandle,
  fromDay: unknown,
  toDay: unknown,
): Promise<ExportedInvoice[]> {
  const { from, to } = dayRange(fromDay, toDay, await readDayStartMinute(db));
  // The stored name is read here, not by json_extract, which cuts a text at a NUL.
  const rows = await db.all<ExportRow>(
    `SELECT i.id, i.extra_json, c.name AS linked_client, i.total_minor, i.profit_minor, i.created_at
       FROM invoices i LEFT JOIN clients c ON c.id = i.client_id
      WHERE i.status = 'posted' AND i.created_at >= ? AND i.created_at < ?
      ORDER BY i.created_at DESC, i.number DESC`,
    [from ?? "", to ?? "9999"],
  );
  return rows.map((row) => ({
    id: row.id,
    client: storedClientName(row) || row.linked_client || "",
    total: row.total_minor / 100,
    profit: row.profit_minor / 100,
    date: row.created_at,
  }));
}
