/** Giving products internal codes that no other product carries. */
import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import { nextCounter } from "../counters/counterStore";
import { isScannableCode, productCodeFromSeq } from "../../domain/productCodes";
import { firstRow } from "../../storage/query";

/** The next internal code that no product carries yet. */
export async function uniqueProductCode(db: DbHandle): Promise<string> {
  for (;;) {
    const code = productCodeFromSeq(await nextCounter(db, "product_code"));
    const taken = await firstRow(db, "SELECT 1 AS taken FROM products WHERE code = ? LIMIT 1", [
      code,
    ]);
    if (!taken) return code;
  }
}

/** Body of the action `newProductCode`. */
export async function newProductCode(db: DbHandle): Promise<{ code: string }> {
  return { code: await db.transaction(() => uniqueProductCode(db)) };
}

export interface AssignedCode {
  id: string;
  name: string;
  code: string;
  old_code: string | null;
}

interface ProductCodeRow {
  id: string;
  name: string;
  code: string | null;
  extra_json: string | null;
}

function isRawMaterial(extraJson: string | null): boolean {
  return Boolean(parseJsonObject(extraJson).raw_material);
}

/**
 * Gives internal codes to products without one (raw materials excepted). With `replace` and a
 * list of ids, the listed products whose code a scanner cannot type get a new one too.
 */
export async function assignProductCodes(
  db: DbHandle,
  payload: { ids?: unknown; replace?: unknown },
  userId: string,
  now: string,
): Promise<AssignedCode[]> {
  const ids = Array.isArray(payload.ids) && payload.ids.length > 0 ? payload.ids.map(String) : null;
  const replace = payload.replace === true;
  const idsJson = ids === null ? null : JSON.stringify(ids);
  return db.transaction(async () => {
    const products = await db.all<ProductCodeRow & Record<string, unknown>>(
      "SELECT id, name, code, extra_json FROM products WHERE archived = 0 " +
        "AND (? IS NULL OR id IN (SELECT value FROM json_each(?))) ORDER BY created_at, rowid",
      [idsJson, idsJson],
    );
    const assigned: AssignedCode[] = [];
    for (const product of products) {
      if (isRawMaterial(product.extra_json)) continue;
      const oldCode = (product.code ?? "").trim();
      const keeps = oldCode !== "" && !(replace && ids !== null && !isScannableCode(oldCode));
      if (keeps) continue;
      const code = await uniqueProductCode(db);
      await db.run("UPDATE products SET code = ? WHERE id = ?", [code, product.id]);
      assigned.push({
        id: product.id,
        name: product.name,
        code,
        old_code: oldCode === "" ? null : oldCode,
      });
    }
    if (assigned.length > 0) {
      const entityId = assigned.length === 1 ? assigned[0].id : "many";
      await writeAudit(db, "product_codes", "product", entityId, userId, now, { given: assigned });
    }
    return assigned;
  });
}
