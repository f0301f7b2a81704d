/** Pound prices brought in line with a new exchange rate or rounding step, all products at once. */
import { writeAudit } from "../audit/auditLog";
import {
  repricingEntries,
  type PricedProduct,
  type RepricingEntry,
} from "../../domain/dollarRepricing";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  auditCostChanges,
  loadRecipeGraph,
  recomputeRecipeCosts,
} from "../recipes/recipeGraphStore";

interface PricedRow {
  [column: string]: unknown;
  id: string;
  name: string;
  price_minor: number;
  cost_minor: number;
  dollar_price: unknown;
  dollar_buy: unknown;
  has_recipe: number;
}

// Only the two dollar keys leave the database: extra_json may carry pictures as data addresses.
const PRICED_PRODUCTS = `SELECT p.id, p.name, p.price_minor, p.cost_minor,
    CASE WHEN json_valid(p.extra_json) THEN p.extra_json ->> '$.dollar_price' END AS dollar_price,
    CASE WHEN json_valid(p.extra_json) THEN p.extra_json ->> '$.dollar_buy' END AS dollar_buy,
    EXISTS (SELECT 1 FROM recipes r WHERE r.product_id = p.id) AS has_recipe
  FROM products p WHERE p.archived = 0 ORDER BY p.created_at, p.rowid`;

// One statement for every repriced product; a missing cost_minor keeps the stored cost.
const WRITE_PRICES = `UPDATE products
  SET price_minor = u.value ->> 'price_minor', cost_minor = coalesce(u.value ->> 'cost_minor', cost_minor)
  FROM json_each(?) u WHERE products.id = u.value ->> 'id'`;

async function pricedProducts(db: DbHandle): Promise<PricedProduct[]> {
  const rows = await db.all<PricedRow>(PRICED_PRODUCTS);
  return rows.map((row) => ({ ...row, has_recipe: Boolean(row.has_recipe) }));
}

/** What the rate and step would change, writing nothing. */
export async function previewRepricing(
  db: DbHandle,
  rate: number,
  step: number,
): Promise<RepricingEntry[]> {
  return repricingEntries(await pricedProducts(db), await loadRecipeGraph(db), rate, step);
}

export interface RepricingCounts {
  repriced: number;
  recipe_costs: number;
}

/** Reprices inside the caller's transaction; a rate not above 1 reprices nothing. */
export async function applyRepricing(
  db: DbHandle,
  rate: number,
  step: number,
  userId: string,
  now: string,
): Promise<RepricingCounts> {
  if (!(rate > 1)) return { repriced: 0, recipe_costs: 0 };
  const entries = (await previewRepricing(db, rate, step)).filter(
    (entry) => entry.new_sell_minor !== entry.old_sell_minor || !entry.recipe_cost,
  );
  if (entries.length > 0) {
    const updates = entries.map((entry) =>
      entry.recipe_cost
        ? { id: entry.id, price_minor: entry.new_sell_minor }
        : { id: entry.id, price_minor: entry.new_sell_minor, cost_minor: entry.new_buy_minor },
    );
    await db.run(WRITE_PRICES, [JSON.stringify(updates)]);
  }
  const changes = await recomputeRecipeCosts(db);
  if (entries.length > 0) {
    await writeAudit(db, "reprice_dollar", "shop", "local", userId, now, {
      rate,
      step,
      count: entries.length,
    });
  }
  await auditCostChanges(db, changes, "سعر صرف جديد", userId, now);
  return { repriced: entries.length, recipe_costs: changes.length };
}
