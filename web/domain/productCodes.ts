/** Internal 12-digit product codes for products that have no barcode. */
import type { DbHandle } from "../storage/dbHandle.types";
import { writeAudit } from "./audit";
import { nextCounter } from "./counters";
import { DomainError } from "./errors";
import { firstRow } from "./query";

const CODE_PREFIX = "21";
const SEQ_LIMIT = 1_000_000_000;

/** GS1 modulo-10 check digit (EAN-13, UPC-A): weights 3, 1, 3, … from the rightmost digit. */
export function gs1CheckDigit(digits: string): number {
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    const fromRight = digits.length - 1 - i;
    sum += Number(digits[i]) * (fromRight % 2 === 0 ? 3 : 1);
  }
  return (10 - (sum % 10)) % 10;
}

/** "21", the counter value padded to 9 digits, and the check digit. */
export function productCodeFromSeq(n: number): string {
  if (!Number.isInteger(n) || n <= 0 || n >= SEQ_LIMIT) {
    throw new DomainError("INVALID", "تسلسل الرمز خارج المجال");
  }
  const body = CODE_PREFIX + String(n).padStart(9, "0");
  return body + String(gs1CheckDigit(body));
}

/** 4 to 20 ASCII digits once trimmed: what a scanner can type. */
export function isScannableCode(code: unknown): boolean {
  return typeof code === "string" && /^[0-9]{4,20}$/.test(code.trim());
}

/** The next internal code that no product carries yet. */
export async function uniqueProductCode(db: DbHandle): Promise<string> {
  for (;;) {
    const code = productCodeFromSeq(await nextCounter(db, "product_code"));
    const taken = await firstRow(db, "SELECT 1 AS taken FROM products WHERE code = ? LIMIT 1", [code]);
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
  try {
    const extra: unknown = JSON.parse(extraJson ?? "");
    return extra !== null && typeof extra === "object" && Boolean((extra as Record<string, unknown>).raw_material);
  } catch {
    return false;
  }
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
      assigned.push({ id: product.id, name: product.name, code, old_code: oldCode === "" ? null : oldCode });
    }
    if (assigned.length > 0) {
      const entityId = assigned.length === 1 ? assigned[0].id : "many";
      await writeAudit(db, "product_codes", "product", entityId, userId, now, { given: assigned });
    }
    return assigned;
  });
}
