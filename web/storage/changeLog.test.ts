import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { startHostDriver, useHostDriver, type HostDriver } from "../test/hostDriver";
import { changesSince, type ChangeLogSpec } from "./changeLog";
import { createDbHandle } from "./dbHandle";
import type { DbHandle } from "./dbHandle.types";

const driver = useHostDriver();
const others: HostDriver[] = [];
afterEach(async () => {
  await Promise.all(others.splice(0).map((other) => other.close()));
});

const SPEC: ChangeLogSpec = { log: "dafrel_test_changes", table: "dishes", key: "id" };
let files = 0;

async function open(host: HostDriver, path: string): Promise<DbHandle> {
  await host.invoke("db_open", { path });
  return createDbHandle(host.invoke);
}

async function freshDatabase(): Promise<{ db: DbHandle; path: string }> {
  const path = join(driver.dataDir, `changes-${process.pid}-${++files}.db`);
  const db = await open(driver, path);
  await db.run("CREATE TABLE dishes (id TEXT PRIMARY KEY, name TEXT NOT NULL)");
  await db.run("INSERT INTO dishes (id, name) VALUES ('D1', 'فول'), ('D2', 'حمص')");
  return { db, path };
}

/** The keys of the rows noted after the mark's number. */
async function changedKeys(db: DbHandle, after: number): Promise<string[]> {
  const rows = await db.all<{ key: string }>(
    `SELECT key FROM temp.${SPEC.log} WHERE seq > ? ORDER BY seq`,
    [after],
  );
  return rows.map((row) => row.key);
}

describe("changesSince", () => {
  it.each([
    ["an insert", ["INSERT INTO dishes (id, name) VALUES ('D3', 'فلافل')"], ["D3"]],
    ["an update", ["UPDATE dishes SET name = 'فول بالزيت' WHERE id = 'D1'"], ["D1"]],
    ["a delete", ["DELETE FROM dishes WHERE id = 'D2'"], ["D2"]],
    ["a changed key", ["UPDATE dishes SET id = 'D9' WHERE id = 'D1'"], ["D1", "D9"]],
    [
      "the same row twice, once",
      [
        "UPDATE dishes SET name = 'أ' WHERE id = 'D2'",
        "UPDATE dishes SET name = 'ب' WHERE id = 'D1'",
        "UPDATE dishes SET name = 'ج' WHERE id = 'D2'",
      ],
      ["D1", "D2"],
    ],
    ["nothing", [], []],
  ])("after %s, notes exactly the keys changed since the mark", async (_name, statements, keys) => {
    const { db } = await freshDatabase();
    const first = await changesSince(db, SPEC, "");
    expect(first.after).toBeNull();
    for (const sql of statements) await db.run(sql);
    const next = await changesSince(db, SPEC, first.mark);
    expect(next.after).toBe(Number(first.mark.split(".")[1]));
    expect((await changedKeys(db, next.after!)).sort()).toEqual(keys);
    // The new mark sees nothing more until the next change.
    const quiet = await changesSince(db, SPEC, next.mark);
    expect(quiet.mark).toBe(next.mark);
    expect(await changedKeys(db, quiet.after!)).toEqual([]);
  });

  // Inside a trigger SQLite takes the conflict rule of the statement that fired it, so the noting
  // must not rest on a rule of its own.
  it.each([
    ["UPDATE OR FAIL", "UPDATE OR FAIL dishes SET name = 'ب' WHERE id = 'D1'"],
    ["UPDATE OR IGNORE", "UPDATE OR IGNORE dishes SET name = 'ب' WHERE id = 'D1'"],
    ["UPDATE OR ROLLBACK", "UPDATE OR ROLLBACK dishes SET name = 'ب' WHERE id = 'D1'"],
    [
      "an upsert's update",
      "INSERT INTO dishes (id, name) VALUES ('D1', 'ب') ON CONFLICT(id) DO UPDATE SET name = excluded.name",
    ],
    ["INSERT OR REPLACE", "INSERT OR REPLACE INTO dishes (id, name) VALUES ('D1', 'ب')"],
  ])("a row changed again after a mark by %s is written and noted after it", async (_name, sql) => {
    const { db } = await freshDatabase();
    await changesSince(db, SPEC, "");
    await db.run("UPDATE dishes SET name = 'أ' WHERE id = 'D1'");
    const { mark } = await changesSince(db, SPEC, "");
    await db.run(sql);
    const [row] = await db.all<{ name: string }>("SELECT name FROM dishes WHERE id = 'D1'");
    expect(row.name).toBe("ب");
    const next = await changesSince(db, SPEC, mark);
    expect(await changedKeys(db, next.after!)).toEqual(["D1"]);
    expect(next.mark).not.toBe(mark);
  });

  it("notes nothing of a change rolled back", async () => {
    const { db } = await freshDatabase();
    const { mark } = await changesSince(db, SPEC, "");
    await db
      .transaction(async () => {
        await db.run("UPDATE dishes SET name = 'x' WHERE id = 'D1'");
        throw new Error("undone");
      })
      .catch(() => undefined);
    const next = await changesSince(db, SPEC, mark);
    expect(next.mark).toBe(mark);
    expect(await changedKeys(db, next.after!)).toEqual([]);
  });

  it.each([
    ["another log's mark", (mark: string) => `0badc0de.${mark.split(".")[1]}`],
    ["a mark ahead of the log", (mark: string) => `${mark.split(".")[0]}.99`],
    ["a mark with a sign", (mark: string) => `${mark.split(".")[0]}.-1`],
    ["no text", () => 7],
  ])("asks for the whole list on %s", async (_name, markFrom) => {
    const { db } = await freshDatabase();
    const { mark } = await changesSince(db, SPEC, "");
    expect((await changesSince(db, SPEC, mark)).after).not.toBeNull();
    expect((await changesSince(db, SPEC, markFrom(mark))).after).toBeNull();
  });

  it("starts a new log when another connection wrote, and on a new handle", async () => {
    const { db, path } = await freshDatabase();
    const { mark } = await changesSince(db, SPEC, "");
    const other = startHostDriver();
    others.push(other);
    const otherDb = await open(other, path);
    await otherDb.run("UPDATE dishes SET name = 'من جهاز آخر' WHERE id = 'D1'");
    const after = await changesSince(db, SPEC, mark);
    expect(after.after).toBeNull();
    expect(after.mark).not.toBe(mark);
    // The new log's marks hold again.
    expect((await changesSince(db, SPEC, after.mark)).after).not.toBeNull();

    const reopened = createDbHandle(driver.invoke);
    expect((await changesSince(reopened, SPEC, after.mark)).after).toBeNull();
  });
});
