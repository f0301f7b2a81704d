/** Products from a spreadsheet: new ones added, known ones skipped or repriced, in one transaction. */
import { dollarPricing, type DollarPricing } from "../../domain/dollarPricing";
import { plainObject } from "../../domain/json";
import { readNumber } from "../../domain/numbers";
import { nameKey } from "../../domain/sheets/matchKeys";
import type { DbHandle } from "../../storage/dbHandle.types";
import { refreshMatchKeys, trackMatchKeys } from "../../storage/matchKeyTable";
import { writeAudit } from "../audit/auditLog";
import { newPrefixedId } from "../conventions";
import { DEFAULT_UNIT, type ProductRecord } from "../products/productRecords";
import { auditCostChanges, recomputeRecipeCosts } from "../recipes/recipeGraphStore";
import { readShopSettings } from "../shop/readShopSettings";
import {
  importItems,
  importText,
  parseOptionalNumber,
  scaledOrNaN,
  type InvalidItem,
} from "./importInput";
import {
  insertProducts,
  PRODUCT_NAME_KEYS,
  readCodedProducts,
  readNamedProducts,
  updatePrices,
  type NewProductRow,
  type PriceUpdate,
} from "./importStore";

export interface ProductImportOptions {
  update_prices: boolean;
  track_stock: boolean;
  user_id: string;
  now: string;
  source?: string;
}

export interface ProductImportAnswer {
  added: number;
  updated: number;
  skipped: number;
  invalid: InvalidItem[];
}

interface KnownProduct {
  id: string;
  /** A dollar sale price sets the pound price from the rate. */
  dollarPrice: boolean;
  /** A recipe or a dollar cost sets the cost. */
  derivedCost: boolean;
}

/** A product this file added: later rows with its code or name meet it. */
class AddedProduct implements KnownProduct {
  readonly dollarPrice = false;
  readonly derivedCost = false;
  constructor(readonly id: string) {}
}

function knownProduct(record: ProductRecord, pricing: DollarPricing): KnownProduct {
  const rated = pricing.rate !== null;
  return {
    id: record.id,
    dollarPrice: rated && readNumber(record.dollar_price) > 0,
    derivedCost: record.has_recipe || (rated && readNumber(record.dollar_buy) > 0),
  };
}

const BAD_NUMBERS = "سعر أو كمية غير صحيحة";

/** The prices of one item in hundredths and thousandths; null when the item is refused. */
function itemNumbers(item: Record<string, unknown>) {
  const [sell, buy, qty] = [item.sell, item.buy, item.qty].map(parseOptionalNumber);
  if ([sell, buy, qty].some((n) => Number.isNaN(n))) return null;
  if ((sell !== null && sell < 0) || (buy !== null && buy < 0)) return null;
  const scaled = {
    price: sell === null ? null : scaledOrNaN(sell, 100),
    cost: buy === null ? null : scaledOrNaN(buy, 100),
    qty: qty === null ? null : scaledOrNaN(qty, 1000),
  };
  return Object.values(scaled).some((n) => Number.isNaN(n)) ? null : scaled;
}

export async function importProductRows(
  db: DbHandle,
  itemsValue: unknown,
  options: ProductImportOptions,
): Promise<ProductImportAnswer> {
  const items = importItems(itemsValue, "لا أصناف في الملف");
  // Items with a code meet only products with that code; the others are matched by name.
  const codes = new Set<string>();
  const names = new Set<string>();
  for (const value of items) {
    const item = plainObject(value);
    const code = importText(item.code, 60);
    const name = importText(item.name, 120);
    if (code) codes.add(code);
    else if (name) names.add(nameKey(name));
  }
  // Names are compared in a form only the page computes, kept beside the products: a slice reads
  // only the products its own names meet.
  if (names.size > 0) await trackMatchKeys(db, PRODUCT_NAME_KEYS);
  return db.transaction(async () => {
    const pricing = dollarPricing(await readShopSettings(db));
    const byCode = new Map<string, ProductRecord | AddedProduct>();
    const byName = new Map<string, ProductRecord | AddedProduct>();
    // Oldest first: a later product with the same key wins the index.
    if (codes.size > 0) {
      for (const record of await readCodedProducts(db, [...codes]))
        byCode.set(record.code.trim(), record);
    }
    if (names.size > 0) {
      await refreshMatchKeys(db, PRODUCT_NAME_KEYS);
      for (const record of await readNamedProducts(db, [...names])) {
        byName.set(nameKey(record.name), record);
      }
    }
    // A stored product's prices are looked at only when an item meets it.
    const known = (entry: ProductRecord | AddedProduct | undefined) =>
      entry === undefined || entry instanceof AddedProduct ? entry : knownProduct(entry, pricing);

    const answer: ProductImportAnswer = { added: 0, updated: 0, skipped: 0, invalid: [] };
    const added: NewProductRow[] = [];
    const updates = new Map<string, PriceUpdate>();
    let costsMoved = false;
    items.forEach((value, index) => {
      const item = plainObject(value);
      const name = importText(item.name, 120);
      const code = importText(item.code, 60);
      if (!name) return void answer.invalid.push({ index, reason: "بلا اسم" });
      const numbers = itemNumbers(item);
      if (!numbers) return void answer.invalid.push({ index, reason: BAD_NUMBERS });

      const met = known(code ? byCode.get(code) : byName.get(nameKey(name)));
      if (met) {
        // A price the dollar rate sets, or a cost a recipe or the rate sets, is not the file's.
        const price = options.update_prices && !met.dollarPrice ? numbers.price : null;
        const cost = options.update_prices && !met.derivedCost ? numbers.cost : null;
        if (price === null && cost === null) return void answer.skipped++;
        const update = updates.get(met.id) ?? { id: met.id };
        if (price !== null) update.price_minor = price;
        if (cost !== null) update.cost_minor = cost;
        costsMoved ||= cost !== null;
        updates.set(met.id, update);
        return void answer.updated++;
      }

      const id = newPrefixedId("P");
      const qty = options.track_stock && numbers.qty !== null && numbers.qty > 0 ? numbers.qty : 0;
      added.push({
        id,
        code: code || null,
        name,
        category: importText(item.category, 60) || null,
        unit: importText(item.unit, 20) || DEFAULT_UNIT,
        price_minor: numbers.price ?? 0,
        cost_minor: numbers.cost ?? 0,
        qty_milli: qty,
      });
      const fresh = new AddedProduct(id);
      if (code) byCode.set(code, fresh);
      byName.set(nameKey(name), fresh);
      answer.added++;
    });

    await insertProducts(db, added, options.track_stock, options.user_id, options.now);
    await updatePrices(db, [...updates.values()]);
    if (costsMoved) {
      // Dishes follow their ingredients' new costs in the same transaction.
      const changes = await recomputeRecipeCosts(db);
      await auditCostChanges(db, changes, "أسعار من ملف", options.user_id, options.now);
    }
    await writeAudit(db, "import_products", "product", "import", options.user_id, options.now, {
      source: options.source ?? null,
      added: answer.added,
      updated: answer.updated,
      skipped: answer.skipped,
      invalid: answer.invalid.length,
    });
    return answer;
  });
}
