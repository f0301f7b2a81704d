import { describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { openEmptyDatabase } from "../test/testDatabase";
import { changeTriggers, compareSqliteText, createTrackedList } from "./trackedList";

const driver = useHostDriver();

describe("compareSqliteText", () => {
  it("orders texts as SQLite's ORDER BY does", async () => {
    const db = await openEmptyDatabase(driver);
    const texts = [
      "2026-01-01T00:00:00.000Z",
      "2026-01-01T00:00:00.000",
      "2026-01-01",
      "",
      "Z",
      "a",
      "é",
      "زبون",
      "\uE000",
      "\uFFFD",
      "\u{1F600}",
      "\u{10000}",
      "2026\u{1F600}",
      "2026\uFFFF",
    ];
    const [row] = await db.all<{ sorted: string }>(
      "SELECT json_group_array(value) AS sorted FROM (SELECT value FROM json_each(?1) ORDER BY value)",
      [texts],
    );
    expect([...texts].sort(compareSqliteText)).toEqual(JSON.parse(row.sorted));
  });
});

describe("the noting of changes", () => {
  interface Item {
    [column: string]: unknown;
    id: string;
    name: string;
    at: string;
  }
  const SELECT = "SELECT id, name, at, rowid AS seq FROM items";
  const itemList = {
    changes: "changed_items",
    keyType: "TEXT" as const,
    triggers: changeTriggers("changed_items", "items", "id"),
    selectAll: `${SELECT} ORDER BY at, rowid`,
    selectChanged: `${SELECT} WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY at, rowid`,
    keyOf: (row: Item) => row.id,
    orderOf: (row: Item) => ({ at: row.at, seq: Number(row.seq) }),
    record: (row: Item) => `${row.id}:${row.name}`,
  };
  const upsert = (id: string, name: string) =>
    `INSERT INTO items (id, name, at) VALUES ('${id}', '${name}', '2') ON CONFLICT(id) DO UPDATE SET name = excluded.name`;

  // Inside a trigger SQLite applies the firing statement's conflict rule to the trigger's own
  // statements, whatever they say: the noting must hold under each of them.
  it.each([
    ["an upsert updating a row", [upsert("a", "A2")], ["a:A2", "b:B"]],
    [
      "an upsert adding a row, then again",
      [upsert("c", "C"), upsert("c", "C2")],
      ["a:A", "b:B", "c:C2"],
    ],
    [
      "a row written, then upserted",
      ["UPDATE items SET name = 'B2' WHERE id = 'b'", upsert("b", "B3")],
      ["a:A", "b:B3"],
    ],
    [
      "INSERT OR REPLACE of a row",
      ["INSERT OR REPLACE INTO items (id, name, at) VALUES ('a', 'A2', '1')"],
      ["b:B", "a:A2"],
    ],
    ["UPDATE OR FAIL", ["UPDATE OR FAIL items SET name = 'A2' WHERE id = 'a'"], ["a:A2", "b:B"]],
    [
      "UPDATE OR ROLLBACK twice",
      [
        "UPDATE OR ROLLBACK items SET name = name || '+'",
        "UPDATE OR ROLLBACK items SET name = name || '+'",
      ],
      ["a:A++", "b:B++"],
    ],
    ["an upsert changing the key", [`${upsert("a", "A2")}, id = 'z'`], ["z:A2", "b:B"]],
    [
      "INSERT OR ABORT, then a delete",
      [
        "INSERT OR ABORT INTO items (id, name, at) VALUES ('c', 'C', '3')",
        "DELETE FROM items WHERE id = 'c'",
      ],
      ["a:A", "b:B"],
    ],
  ])("notes the rows of %s", async (_write, statements, listed) => {
    const db = await openEmptyDatabase(driver);
    await db.run("CREATE TABLE items (id TEXT PRIMARY KEY, name TEXT NOT NULL, at TEXT NOT NULL)");
    await db.run("INSERT INTO items (id, name, at) VALUES ('a', 'A', '1'), ('b', 'B', '1')");
    const list = createTrackedList(db, itemList);
    expect(await list.read()).toEqual(["a:A", "b:B"]);
    for (const statement of statements) await db.run(statement);
    expect(await list.read()).toEqual(listed);
  });
});

describe("a change larger than the list", () => {
  it("reads the list afresh instead of the changed rows, and still reads a few changes alone", async () => {
    const db = await openEmptyDatabase(driver);
    await db.run("CREATE TABLE items (id TEXT PRIMARY KEY, name TEXT NOT NULL, at TEXT NOT NULL)");
    await db.run("INSERT INTO items (id, name, at) VALUES ('a', 'A', '1'), ('b', 'B', '1')");
    /** Rows of `items` each statement of the list answered, by the statement's kind. */
    const answered: { changedRead: boolean; rows: number }[] = [];
    const counted = {
      ...db,
      async all<T extends Record<string, unknown>>(sql: string, params?: unknown[]) {
        const rows = await db.all<T>(sql, params as never);
        if (sql.startsWith("SELECT id, name, at"))
          answered.push({ changedRead: sql.includes("json_each"), rows: rows.length });
        return rows;
      },
    };
    interface Item {
      [column: string]: unknown;
      id: string;
      name: string;
      at: string;
      seq: number;
    }
    const list = createTrackedList<Item, string>(counted, {
      changes: "changed_items",
      keyType: "TEXT",
      triggers: changeTriggers("changed_items", "items", "id"),
      selectAll: "SELECT id, name, at, rowid AS seq FROM items ORDER BY at, rowid",
      selectChanged:
        "SELECT id, name, at, rowid AS seq FROM items WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY at, rowid",
      keyOf: (row) => row.id,
      orderOf: (row) => ({ at: row.at, seq: Number(row.seq) }),
      record: (row) => `${row.id}:${row.name}`,
    });
    await list.read();

    await db.run(
      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 150)" +
        " INSERT INTO items (id, name, at) SELECT printf('x%03d', k), 'X', '2' FROM n",
    );
    answered.length = 0;
    const whole = await list.read();
    expect(whole).toHaveLength(152);
    expect(whole.slice(0, 3)).toEqual(["a:A", "b:B", "x001:X"]);
    expect(answered).toEqual([{ changedRead: false, rows: 152 }]);

    // Nothing is left waiting from the large change; a small one reads only its rows.
    answered.length = 0;
    expect(await list.read()).toBe(whole);
    expect(answered).toEqual([]);
    await db.run("UPDATE items SET name = 'B2' WHERE id = 'b'");
    expect((await list.read())[1]).toBe("b:B2");
    expect(answered).toEqual([{ changedRead: true, rows: 1 }]);
  });
});
