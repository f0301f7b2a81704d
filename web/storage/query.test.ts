import { beforeAll, describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { openEmptyDatabase } from "../test/testDatabase";
import { createDbHandle } from "./dbHandle";
import type { DbHandle } from "./dbHandle.types";
import { packedRows } from "./query";

const driver = useHostDriver();
let db: DbHandle;

interface Kept {
  [column: string]: unknown;
  id: number;
  name: string | null;
  detail: string;
}

beforeAll(async () => {
  await openEmptyDatabase(driver);
  db = createDbHandle(driver.invoke);
  await db.run("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, detail TEXT NOT NULL)");
  await db.run(
    "INSERT INTO t VALUES (1, 'فاتورة \"1\"', '{\"total_minor\":-5}'), (2, NULL, '{}'), (3, 'a\\b\n', '[]')",
  );
});

describe("packed rows", () => {
  it.each([
    ["every row", "SELECT id, name, detail FROM t WHERE id > ?", [0]],
    ["no row", "SELECT id, name, detail FROM t WHERE id > ?", [9]],
    [
      "columns named in the query",
      "SELECT id * 10 AS id, upper(name) AS name, detail FROM t WHERE id > ?",
      [1],
    ],
  ])("answer what a plain read answers: %s", async (_case, sql, params) => {
    const plain = await db.all<Kept>(`${sql} ORDER BY id`, params);
    const packed = await packedRows<Kept>(db, sql, params, ["id", "name", "detail"]);
    expect(packed.sort((a, b) => a.id - b.id)).toEqual(plain);
  });
});
