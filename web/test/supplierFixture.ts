// A supplier, a plain client and a small catalogue for tests of purchases and damaged goods.
import type { DbHandle } from "../storage/dbHandle.types";
import { insertStockedProduct } from "./postingFixture";
import { insertUser } from "./salesFixture";

export const SUPPLIER = "SUP1";

export async function insertSupplier(
  db: DbHandle,
  id: string,
  name: string,
  options: { archived?: boolean; created_at?: string } = {},
): Promise<void> {
  await db.run(
    "INSERT INTO clients (id, name, phone, created_at, extra_json, archived) VALUES (?, ?, ?, ?, ?, ?)",
    [
      id,
      name,
      "0933000000",
      options.created_at ?? "2026-01-01T00:00:00.000Z",
      JSON.stringify({ type: "supplier" }),
      options.archived ? 1 : 0,
    ],
  );
}

/** The owner "OWNER" named سامر, the supplier SUP1, a plain client, and products by kind. */
export async function seedPurchasing(db: DbHandle): Promise<void> {
  await insertUser(db, "OWNER", "سامر");
  await insertSupplier(db, SUPPLIER, "مؤسسة النور");
  await db.run(
    "INSERT INTO clients (id, name, phone, created_at) VALUES ('CL1', 'زبون عادي', NULL, '2026-01-01T00:00:00.000Z')",
  );
  await insertStockedProduct(db, {
    id: "RICE",
    name: "رز",
    price_minor: 1500000,
    cost_minor: 1000000,
    unit: "كيلو",
  });
  await insertStockedProduct(db, {
    id: "OIL",
    name: "زيت",
    price_minor: 200000,
    cost_minor: 100000,
    qty_milli: 5000,
  });
  await insertStockedProduct(db, {
    id: "BREAD",
    name: "خبز",
    price_minor: 50000,
    track_stock: false,
  });
  await insertStockedProduct(db, {
    id: "USD",
    name: "شاحن",
    price_minor: 5000000,
    cost_minor: 4000000,
    extra: { dollar_buy: 3 },
  });
  await insertStockedProduct(db, { id: "OLD", name: "صنف قديم", price_minor: 100, archived: true });
}
