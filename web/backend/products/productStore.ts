/** Product rows: create, change, quantity, archive. Callers hold the transaction. */
import { writeAudit } from "../audit/auditLog";
import { applyDollarPrices, dollarPricing, type DollarPricing } from "../../domain/dollarPricing";
import { DomainError } from "../../domain/errors";
import { validateExpiryDate } from "../../domain/expiry";
import type { CostChange } from "../../domain/recipes/costChanges";
import type { DbHandle } from "../../storage/dbHandle.types";
import { toMilli, toMinor } from "../../domain/money";
import { isBlank } from "../../domain/numbers";
import { newPrefixedId, omitKeys } from "../conventions";
import { PRODUCT_FIELDS } from "./productRecords";
import { auditCostChanges, recomputeRecipeCosts } from "../recipes/recipeGraphStore";
import { moveStock } from "../sales/stockMoves";
import { readShopSettings } from "../shop/readShopSettings";
import { DEFAULT_UNIT, PRODUCT_SELECT, productExtra, type ProductRow } from "./productRecords";

export type ProductInput = Record<string, unknown>;

const has = (source: object, key: string): boolean => Object.hasOwn(source, key);
const textOrNull = (value: unknown): string | null =>
  value === undefined || value === null ? null : String(value);

async function readDollarPricing(db: DbHandle): Promise<DollarPricing> {
  return dollarPricing(await readShopSettings(db));
}

export async function readProduct(db: DbHandle, id: string): Promise<ProductRow | null> {
  const [row] = await db.all<ProductRow>(`${PRODUCT_SELECT} WHERE p.id = ?`, [id]);
  return row ?? null;
}

/** A product that exists and is not archived. */
export async function readLiveProduct(db: DbHandle, id: string): Promise<ProductRow> {
  const row = await readProduct(db, id);
  if (!row || row.archived) throw new DomainError("PRODUCT_NOT_FOUND", "الصنف غير موجود");
  return row;
}

const invalidPrice = () => new DomainError("INVALID_PRICE", "سعر غير صحيح");
const invalidQty = () => new DomainError("INVALID_QTY", "كمية غير صحيحة");

/** A price left out is 0; a given one must be a number of at least 0, never read as 0. */
function priceMinor(value: unknown): number {
  const minor = isBlank(value) ? 0 : toMinor(value, invalidPrice);
  if (minor < 0) throw invalidPrice();
  return minor;
}

/** A quantity left out is 0; a given one must be a number. */
const qtyMilli = (value: unknown): number => (isBlank(value) ? 0 : toMilli(value, invalidQty));

/** Dollar prices stay as given in the extra data, but must be prices too. */
function checkDollarPrices(input: ProductInput): void {
  for (const key of ["dollar_price", "dollar_buy"]) if (has(input, key)) priceMinor(input[key]);
}

/** An expiry day as stored: validated, and null for an empty one. */
function withCheckedExpiry<T extends ProductInput>(input: T): T {
  return has(input, "expiry_date")
    ? { ...input, expiry_date: validateExpiryDate(input.expiry_date) }
    : input;
}

export async function createProduct(
  db: DbHandle,
  input: ProductInput,
  userId: string,
  now: string,
): Promise<string> {
  const name = (textOrNull(input.name) ?? "").trim();
  if (!name) throw new DomainError("INVALID", "اسم الصنف مطلوب");
  checkDollarPrices(input);
  const checked = withCheckedExpiry(input);
  const product = applyDollarPrices(checked, checked, await readDollarPricing(db));
  const [price, cost, minQty, qty] = [
    priceMinor(product.sell),
    priceMinor(product.buy),
    qtyMilli(product.min_qty),
    qtyMilli(product.qty),
  ];
  const id = textOrNull(product.id) || newPrefixedId("P");
  const tracked = product.track_stock !== false;
  const createdAt =
    typeof product.created_at === "string" && product.created_at ? product.created_at : now;

  await db.run(
    `INSERT INTO products (id, code, name, category, unit, price_minor, cost_minor, qty_milli, min_qty_milli,
       track_stock, created_at, extra_json) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)`,
    [
      id,
      textOrNull(product.code),
      name,
      textOrNull(product.category),
      textOrNull(product.unit) ?? DEFAULT_UNIT,
      price,
      cost,
      minQty,
      tracked ? 1 : 0,
      createdAt,
      JSON.stringify(omitKeys(product, PRODUCT_FIELDS)),
    ],
  );
  // A new product holds nothing yet, so the opening movement brings it to the given quantity.
  if (tracked) await moveStock(db, id, qty, "opening", null, null, userId, now);
  await writeAudit(db, "product_create", "product", id, userId, now, { name });
  return id;
}

/** Sets a counted product's quantity through one adjustment movement of the difference. */
async function setProductQty(
  db: DbHandle,
  row: ProductRow,
  qtyMilli: number,
  userId: string,
  now: string,
): Promise<void> {
  await moveStock(db, row.id, qtyMilli - row.qty_milli, "adjustment", null, null, userId, now);
}

/**
 * Applies the keys an update carries; the cost of a product with a recipe belongs to its recipe.
 * Answers the recipe costs the change moved.
 */
export async function changeProduct(
  db: DbHandle,
  id: string,
  upd: ProductInput,
  userId: string,
  now: string,
): Promise<CostChange[]> {
  const row = await readLiveProduct(db, id);
  checkDollarPrices(upd);
  // A quantity sent must be one: left out or mistyped it would empty the stock.
  const newQty = has(upd, "qty") ? toMilli(upd.qty, invalidQty) : null;
  const stored = productExtra(row);
  const dollars = {
    dollar_price: has(upd, "dollar_price") ? upd.dollar_price : stored.dollar_price,
    dollar_buy: has(upd, "dollar_buy") ? upd.dollar_buy : stored.dollar_buy,
  };
  const applied = withCheckedExpiry(applyDollarPrices(upd, dollars, await readDollarPricing(db)));
  if (row.has_recipe) delete applied.buy;

  const newName = has(applied, "name") ? (textOrNull(applied.name) ?? "").trim() : "";
  const tracked = has(applied, "track_stock")
    ? applied.track_stock !== false
    : Boolean(row.track_stock);
  await db.run(
    `UPDATE products SET code = ?, name = ?, category = ?, unit = ?, price_minor = ?, cost_minor = ?,
       min_qty_milli = ?, track_stock = ?, extra_json = ? WHERE id = ?`,
    [
      has(applied, "code") ? textOrNull(applied.code) : row.code,
      newName || row.name,
      has(applied, "category") ? textOrNull(applied.category) : row.category,
      has(applied, "unit") ? (textOrNull(applied.unit) ?? DEFAULT_UNIT) : row.unit,
      has(applied, "sell") ? priceMinor(applied.sell) : row.price_minor,
      has(applied, "buy") ? priceMinor(applied.buy) : row.cost_minor,
      has(applied, "min_qty") ? qtyMilli(applied.min_qty) : row.min_qty_milli,
      tracked ? 1 : 0,
      JSON.stringify({ ...stored, ...omitKeys(applied, PRODUCT_FIELDS) }),
      id,
    ],
  );
  // A product made to order keeps no count, so a quantity sent with it is ignored.
  if (newQty !== null && tracked) await setProductQty(db, row, newQty, userId, now);
  await writeAudit(db, "product_update", "product", id, userId, now, applied);
  const changes = await recomputeRecipeCosts(db);
  await auditCostChanges(db, changes, `تغيّر سعر ${row.name}`, userId, now);
  return changes;
}

/** Names of the products still on sale whose recipe uses the ingredient, by name, each once. */
export async function dishesUsing(db: DbHandle, ingredientId: string): Promise<string[]> {
  const rows = await db.all<{ name: string }>(
    `SELECT DISTINCT p.name FROM products p WHERE p.archived = 0
       AND EXISTS (SELECT 1 FROM recipe_lines l WHERE l.product_id = p.id AND l.ingredient_id = ?)
     ORDER BY p.name`,
    [ingredientId],
  );
  return rows.map((row) => row.name);
}

/** Products are archived, never deleted, so old invoices keep their lines. */
export async function archiveProduct(
  db: DbHandle,
  id: string,
  userId: string,
  now: string,
): Promise<void> {
  const row = await readLiveProduct(db, id);
  const dishes = await dishesUsing(db, id);
  if (dishes.length > 0) {
    throw new DomainError(
      "IN_RECIPE",
      `«${row.name}» يدخل في وصفة: ${dishes.join("، ")}. احذفه من هذه الوصفات أولًا.`,
    );
  }
  await db.run("UPDATE products SET archived = 1 WHERE id = ?", [id]);
  await writeAudit(db, "product_archive", "product", id, userId, now, {});
}
