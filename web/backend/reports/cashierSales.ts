/** Each seller's posted sales by payment method; an amended invoice stays with its first seller. */
import type { DbHandle } from "../../storage/dbHandle.types";
import type { TimeRange } from "./reportQueries";

/** Who sold invoices that came in from the earlier version, whose sellers are no users here. */
const FORMER_SELLER = "Dafrel القديم";

export interface CashierSales {
  user_id: string;
  name: string;
  invoices: number;
  cash_minor: number;
  card_minor: number;
  wallet_minor: number;
  debt_minor: number;
  total_minor: number;
}

interface SellerGroup {
  [column: string]: unknown;
  seller: string;
  name: string | null;
  payment: string;
  invoices: number;
  total_minor: number;
}

const METHOD_FIELDS: Readonly<
  Record<string, "cash_minor" | "card_minor" | "wallet_minor" | "debt_minor">
> = { cash: "cash_minor", card: "card_minor", wallet: "wallet_minor", debt: "debt_minor" };

export async function cashierSales(db: DbHandle, range: TimeRange): Promise<CashierSales[]> {
  const groups = await db.all<SellerGroup>(
    `SELECT s.seller, u.name, s.payment, s.invoices, s.total_minor FROM (
       SELECT COALESCE(first.created_by, i.created_by) AS seller, i.payment,
         COUNT(*) AS invoices, SUM(i.total_minor) AS total_minor
       FROM invoices i LEFT JOIN invoices first ON first.id = (i.extra_json ->> '$.amend_root')
       WHERE i.status = 'posted' AND i.created_at >= ? AND i.created_at < ?
       GROUP BY 1, 2
     ) s LEFT JOIN users u ON u.id = s.seller`,
    [range.from, range.to],
  );
  const bySeller = new Map<string, CashierSales>();
  for (const group of groups) {
    let row = bySeller.get(group.seller);
    if (!row) {
      row = {
        user_id: group.seller,
        name: group.name ?? FORMER_SELLER,
        invoices: 0,
        cash_minor: 0,
        card_minor: 0,
        wallet_minor: 0,
        debt_minor: 0,
        total_minor: 0,
      };
      bySeller.set(group.seller, row);
    }
    row.invoices += group.invoices;
    row.total_minor += group.total_minor;
    const field = METHOD_FIELDS[group.payment];
    if (field) row[field] += group.total_minor;
  }
  return [...bySeller.values()].sort((a, b) => b.total_minor - a.total_minor);
}
