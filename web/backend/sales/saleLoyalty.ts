/**
 * A named customer's loyalty, raised by what the stored invoice earned. The screen's own figures
 * are ignored: two tills selling to one customer would otherwise overwrite each other's counts.
 */
import { DomainError } from "../../domain/errors";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import { loyaltyPoints } from "../../domain/sales/loyalty";
import type { DbHandle } from "../../storage/dbHandle.types";
import { clientExtra } from "../clients/clientRecords";
import { readClient } from "../clients/clientStore";

/** The keys a sale keeps on its customer; the screen's values for them are never stored. */
export const LOYALTY_KEYS = ["loyalty_points", "visit_count", "total_spent"] as const;

export async function addSaleLoyalty(
  db: DbHandle,
  clientId: string,
  invoice: { total_minor: number; payment: string },
): Promise<void> {
  // A sale that earns no points (a small one, or on credit) is still a visit and spending.
  const points = loyaltyPoints(invoice.total_minor, invoice.payment);
  const client = await readClient(db, clientId);
  if (!client) throw new DomainError("CLIENT_NOT_FOUND", "العميل غير موجود");
  const extra = clientExtra(client);
  const spentMinor = roundHalfUp(readNumber(extra.total_spent) * 100) + invoice.total_minor;
  const next = {
    ...extra,
    loyalty_points: roundHalfUp(readNumber(extra.loyalty_points)) + points,
    visit_count: roundHalfUp(readNumber(extra.visit_count)) + 1,
    total_spent: spentMinor / 100,
  };
  await db.run("UPDATE clients SET extra_json = ? WHERE id = ?", [JSON.stringify(next), clientId]);
}
