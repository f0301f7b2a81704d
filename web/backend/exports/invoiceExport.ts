import { dayRange } from "../../domain/dates";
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
  client: string;
  total_minor: number;
  profit_minor: number;
  created_at: string;
};

/** Posted invoices of the business days from `fromDay` to `toDay` (either open), newest first. */
export async function exportedInvoices(
  db: DbHandle,
  fromDay: unknown,
  toDay: unknown,
): Promise<ExportedInvoice[]> {
  const { from, to } = dayRange(fromDay, toDay, await readDayStartMinute(db));
  const rows = await db.all<ExportRow>(
    `SELECT i.id,
            COALESCE(NULLIF(json_extract(i.extra_json, '$.client_name'), ''), c.name, '') AS client,
            i.total_minor, i.profit_minor, i.created_at
       FROM invoices i LEFT JOIN clients c ON c.id = i.client_id
      WHERE i.status = 'posted' AND i.created_at >= ? AND i.created_at < ?
      ORDER BY i.created_at DESC, i.number DESC`,
    [from ?? "", to ?? "9999"],
  );
  return rows.map((row) => ({
    id: row.id,
    client: String(row.client),
    total: row.total_minor / 100,
    profit: row.profit_minor / 100,
    date: row.created_at,
  }));
}
