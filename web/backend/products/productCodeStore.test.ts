import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { productCodeFromSeq } from "../../domain/productCodes";
import { assignProductCodes, newProductCode, uniqueProductCode } from "./productCodeStore";

const driver = useHostDriver();
const NOW = "2024-06-05T10:00:00.000Z";

let db: DbHandle;
beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

interface ProductFixture {
  id: string;
  code?: string | null;
  extra?: string;
  archived?: number;
}

async function addProducts(products: ProductFixture[]): Promise<void> {
  let minute = 0;
  for (const p of products) {
    await db.run(
      "INSERT INTO products (id, code, name, created_at, extra_json, archived) VALUES (?, ?, ?, ?, ?, ?)",
      [
        p.id,
        p.code ?? null,
        `name ${p.id}`,
        `2024-06-01T10:${String(minute++).padStart(2, "0")}:00.000Z`,
        p.extra ?? "{}",
        p.archived ?? 0,
      ],
    );
  }
}

async function codesById(): Promise<Record<string, string | null>> {
  const rows = await db.all<{ id: string; code: string | null }>("SELECT id, code FROM products");
  return Object.fromEntries(rows.map((row) => [row.id, row.code]));
}

async function auditRows() {
  return db.all<{
    action: string;
    entity: string;
    entity_id: string;
    user_id: string;
    detail_json: string;
    created_at: string;
  }>(
    "SELECT action, entity, entity_id, user_id, detail_json, created_at FROM audit_log ORDER BY id",
  );
}

describe("uniqueProductCode", () => {
  it("starts at 210000010019 and passes over a code a product already carries", async () => {
    await addProducts([{ id: "P1", code: productCodeFromSeq(1002) }]);
    expect(await uniqueProductCode(db)).toBe("210000010019");
    expect(await uniqueProductCode(db)).toBe(productCodeFromSeq(1003));
  });

  it("answers the action newProductCode", async () => {
    expect(await newProductCode(db)).toEqual({ code: "210000010019" });
  });
});

describe("assignProductCodes", () => {
  beforeEach(async () => {
    await addProducts([
      { id: "A" }, // no code
      { id: "B", code: "12345" }, // scannable
      { id: "C", code: "AB-12" }, // not scannable
      { id: "D", extra: '{"raw_material":true}' },
      { id: "E", archived: 1 },
      { id: "F", extra: "{broken" }, // unreadable extras: not a raw material
      { id: "G", code: "   " },
    ]);
  });

  it("codes the products without one, in creation order, and keeps every code they have", async () => {
    const assigned = await assignProductCodes(db, { replace: true }, "U1", NOW);
    expect(assigned).toEqual([
      { id: "A", name: "name A", code: productCodeFromSeq(1001), old_code: null },
      { id: "F", name: "name F", code: productCodeFromSeq(1002), old_code: null },
      { id: "G", name: "name G", code: productCodeFromSeq(1003), old_code: null },
    ]);
    expect(await codesById()).toMatchObject({ B: "12345", C: "AB-12", D: null, E: null });
    const [audit, ...more] = await auditRows();
    expect(more).toEqual([]);
    expect(audit).toMatchObject({
      action: "product_codes",
      entity: "product",
      entity_id: "many",
      user_id: "U1",
      created_at: NOW,
    });
    expect(JSON.parse(audit.detail_json)).toEqual({ given: assigned });
  });

  it("with replace and ids, replaces a code no scanner can type and keeps a scannable one", async () => {
    const assigned = await assignProductCodes(db, { ids: ["B", "C"], replace: true }, "U1", NOW);
    expect(assigned).toEqual([
      { id: "C", name: "name C", code: productCodeFromSeq(1001), old_code: "AB-12" },
    ]);
    expect((await codesById()).B).toBe("12345");
    expect((await auditRows()).map((row) => row.entity_id)).toEqual(["C"]);
  });

  it("without replace keeps even an unscannable code of a listed product", async () => {
    expect(await assignProductCodes(db, { ids: ["C"] }, "U1", NOW)).toEqual([]);
    expect(await auditRows()).toEqual([]);
  });

  it("touches only the listed ids, whatever they hold", async () => {
    const ids = ["A", "x') OR 1=1 --", "E", "D"];
    const assigned = await assignProductCodes(db, { ids, replace: true }, "U1", NOW);
    expect(assigned.map((row) => row.id)).toEqual(["A"]);
    expect(await codesById()).toMatchObject({ F: null, G: "   " });
  });

  it("reads listed ids as texts and treats an empty list as none", async () => {
    await addProducts([{ id: "7" }]);
    expect((await assignProductCodes(db, { ids: [7] }, "U1", NOW)).map((row) => row.id)).toEqual([
      "7",
    ]);
    expect((await assignProductCodes(db, { ids: [] }, "U1", NOW)).map((row) => row.id)).toEqual([
      "A",
      "F",
      "G",
    ]);
  });

  it("leaves nothing changed when a code cannot be issued", async () => {
    await db.run("INSERT INTO counters (name, value) VALUES ('product_code', 999999998)");
    await expect(assignProductCodes(db, {}, "U1", NOW)).rejects.toMatchObject({ code: "INVALID" });
    expect(await codesById()).toMatchObject({ A: null, F: null });
    expect(await db.all("SELECT value FROM counters WHERE name = 'product_code'")).toEqual([
      { value: 999999998 },
    ]);
    expect(await auditRows()).toEqual([]);
  });
});
