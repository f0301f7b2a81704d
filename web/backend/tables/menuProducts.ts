/** Catalogue rows as waiters may order them: not archived, not raw materials. */
import { productModifiers } from "../../domain/tables/roundLines";
import type { RoundProduct } from "../../domain/tables/tableLines.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { parseJsonObject, plainObject } from "../../domain/json";
import type { ProductRow } from "../products/productRecords";

/** The columns of a product row that the menu reads. */
export type MenuProductRow = Pick<
  ProductRow,
  "id" | "code" | "name" | "category" | "unit" | "price_minor" | "cost_minor" | "extra_json"
>;

const MENU_COLUMNS = "id, code, name, category, unit, price_minor, cost_minor, extra_json";

export function isRawMaterial(row: Pick<MenuProductRow, "extra_json">): boolean {
  return Boolean(parseJsonObject(row.extra_json).raw_material);
}

export function roundProductOf(row: MenuProductRow): RoundProduct {
  return {
    id: row.id,
    code: row.code,
    name: row.name,
    unit: row.unit,
    price_minor: Number(row.price_minor),
    cost_minor: Number(row.cost_minor),
    modifiers: productModifiers(parseJsonObject(row.extra_json)),
  };
}

/** Every orderable product, in catalogue order. */
export async function menuProductRows(db: DbHandle): Promise<MenuProductRow[]> {
  const rows = await db.all<MenuProductRow>(
    `SELECT ${MENU_COLUMNS} FROM products WHERE archived = 0 ORDER BY created_at, rowid`,
  );
  return rows.filter((row) => !isRawMaterial(row));
}

/** The orderable products among the ids a round names, read in one statement. */
export async function roundProducts(
  db: DbHandle,
  lines: unknown,
): Promise<Map<string, RoundProduct>> {
  const ids = (Array.isArray(lines) ? lines : []).map((line) => {
    const id = plainObject(line).product_id;
    return typeof id === "string" || typeof id === "number" ? String(id) : "";
  });
  const rows = await db.all<MenuProductRow>(
    `SELECT ${MENU_COLUMNS} FROM products WHERE archived = 0 AND id IN (SELECT value FROM json_each(?))`,
    [JSON.stringify([...new Set(ids)])],
  );
  return new Map(
    rows.filter((row) => !isRawMaterial(row)).map((row) => [row.id, roundProductOf(row)]),
  );
}
