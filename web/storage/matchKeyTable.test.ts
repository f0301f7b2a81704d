import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { useHostDriver, writeFromAnotherConnection } from "../test/hostDriver";
import { createDbHandle } from "./dbHandle";
import type { DbHandle } from "./dbHandle.types";
import { refreshMatchKeys, trackMatchKeys, type MatchKeySpec } from "./matchKeyTable";

const driver = useHostDriver();
let db: DbHandle;
let path: string;
let opened = 0;

interface Item {
  [column: string]: unknown;
  id: string;
  name: string;
}

// The key is the name in lower case, a form SQLite's own lower() does not give for "É".
const ITEM_KEYS: MatchKeySpec<Item> = {
  keys: "item_keys",
  columns: ["name_key"],
  changes: "changed_item_keys",
  table: "items",
  watched: ["name", "archived"],
  selectAll: "SELECT id, name FROM items WHERE archived = 0",
  selectChanged:
    "SELECT id, name FROM items WHERE archived = 0 AND id IN (SELECT value FROM json_each(?1))",
  keysOf: (row) => ({ name_key: row.name.toLowerCase() }),
};

/** The ids whose key is one of `keys`, after bringing the keys up to date. */
async function met(keys: string[], handle = db): Promise<string[]> {
  await refreshMatchKeys(handle, ITEM_KEYS);
  const rows = await handle.all<{ id: string }>(
    `SELECT id FROM temp.item_keys WHERE name_key IN (SELECT value FROM json_each(?1)) ORDER BY id`,
    [keys],
  );
  return rows.map((row) => row.id);
}

beforeEach(async () => {
  path = join(driver.dataDir, `match-keys-${process.pid}-${++opened}.db`);
  await driver.invoke("db_open", { path });
  db = createDbHandle(driver.invoke);
  await db.run(
    "CREATE TABLE items (id TEXT PRIMARY KEY, name TEXT NOT NULL, archived INTEGER NOT NULL DEFAULT 0, qty INTEGER NOT NULL DEFAULT 0)",
  );
  await db.run("INSERT INTO items (id, name) VALUES ('a', 'ÉCLAIR'), ('b', 'Bread')");
  await trackMatchKeys(db, ITEM_KEYS);
});

describe("keys kept beside a table", () => {
  it.each([
    ["a row added", "INSERT INTO items (id, name) VALUES ('c', 'Cake')", ["cake"], ["c"]],
    [
      "a row renamed",
      "UPDATE items SET name = 'Brioche' WHERE id = 'b'",
      ["bread", "brioche"],
      ["b"],
    ],
    ["a row whose id changed", "UPDATE items SET id = 'z' WHERE id = 'b'", ["bread"], ["z"]],
    ["a row archived", "UPDATE items SET archived = 1 WHERE id = 'a'", ["éclair"], []],
    ["a row deleted", "DELETE FROM items WHERE id = 'a'", ["éclair"], []],
    [
      "a row replaced",
      "INSERT OR REPLACE INTO items (id, name) VALUES ('a', 'Apple')",
      ["éclair", "apple"],
      ["a"],
    ],
    ["another column changed", "UPDATE items SET qty = 5", ["éclair", "bread"], ["a", "b"]],
  ])("follow %s on this connection", async (_case, change, keys, expected) => {
    expect(await met(["éclair", "bread"])).toEqual(["a", "b"]);
    await db.run(change);
    expect(await met(keys)).toEqual(expected);
  });

  it("a rolled-back transaction leaves the keys as its rows were", async () => {
    expect(await met(["cake"])).toEqual([]);
    const failing = db.transaction(async () => {
      await db.run("INSERT INTO items (id, name) VALUES ('c', 'Cake')");
      await db.run("UPDATE items SET name = 'Bagel' WHERE id = 'b'");
      expect(await met(["cake", "bagel"])).toEqual(["b", "c"]);
      throw new Error("stopped");
    });
    await expect(failing).rejects.toThrow("stopped");
    expect(await met(["cake", "bagel", "bread"])).toEqual(["b"]);
    await db.run("INSERT INTO items (id, name) VALUES ('c', 'Cake')");
    expect(await met(["cake"])).toEqual(["c"]);
  });

  it("are made afresh after another connection wrote to the file", async () => {
    expect(await met(["bread"])).toEqual(["b"]);
    await writeFromAnotherConnection(driver, path, "UPDATE items SET name = 'Bun' WHERE id = 'b'");
    expect(await met(["bread", "bun"])).toEqual(["b"]);
    expect(await met(["bread"])).toEqual([]);
  });
});
