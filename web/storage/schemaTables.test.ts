import { describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { openMigratedDatabase } from "../test/testDatabase";
import { SCHEMA_VERSION } from "./migrations";
import { requireCompleteSchema, tablesOfVersion } from "./schemaTables";

const driver = useHostDriver();

describe("tables of a schema version", () => {
  it("follows creations, rebuilds and renames through the scripts", () => {
    expect([...tablesOfVersion(0)]).toEqual(["schema_version"]);
    const latest = tablesOfVersion(SCHEMA_VERSION);
    expect(latest).toContain("invoices");
    expect(latest).toContain("stock_movements");
    expect(latest).toContain("offers");
    expect([...latest].filter((name) => name.endsWith("_new"))).toEqual([]);
    expect(tablesOfVersion(5)).not.toContain("recipes");
  });

  it("passes a migrated database and names what a one-table file lacks", async () => {
    const db = await openMigratedDatabase(driver);
    await expect(requireCompleteSchema(db)).resolves.toBeUndefined();
    const tables = await db.all<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
    );
    expect(new Set(tables.map((row) => row.name))).toEqual(tablesOfVersion(SCHEMA_VERSION));

    await db.run("DROP TABLE offers");
    await expect(requireCompleteSchema(db)).rejects.toMatchObject({
      version: SCHEMA_VERSION,
      missing: ["offers"],
    });
  });
});
