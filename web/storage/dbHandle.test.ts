import { beforeEach, describe, expect, it, vi } from "vitest";
import { DomainError } from "../domain/errors";
import { useHostDriver } from "../test/hostDriver";
import { recordCalls } from "../test/recordCalls";
import { openEmptyDatabase } from "../test/testDatabase";
import { createDbHandle } from "./dbHandle";
import type { DbHandle } from "./dbHandle.types";

const driver = useHostDriver();
const BRACKETS = ["BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"];

let db: DbHandle;
let recorder: ReturnType<typeof recordCalls>;

const brackets = () => recorder.statements().filter((sql) => BRACKETS.includes(sql));
const values = async () =>
  (await db.all<{ x: number }>("SELECT x FROM t ORDER BY x")).map((row) => row.x);
const insert = (x: number) => db.run("INSERT INTO t (x) VALUES (?)", [x]);

beforeEach(async () => {
  await openEmptyDatabase(driver);
  recorder = recordCalls(driver.invoke);
  db = createDbHandle(recorder.invoke);
  await db.run("CREATE TABLE t (x INTEGER NOT NULL)");
  await db.run("CREATE TABLE parent (id TEXT PRIMARY KEY)");
  await db.run("CREATE TABLE child (parent_id TEXT NOT NULL REFERENCES parent (id))");
  recorder.calls.length = 0;
});

describe("statements", () => {
  it("sends an empty parameter list when none is given, and answers rows", async () => {
    await db.run("INSERT INTO t (x) VALUES (7)");
    expect(recorder.calls[0]).toEqual({
      cmd: "db_run",
      args: { sql: "INSERT INTO t (x) VALUES (7)", params: [] },
    });
    expect(await db.all("SELECT x, ? AS y FROM t", ["b"])).toEqual([{ x: 7, y: "b" }]);
  });

  it("rejects with the host's plain text", async () => {
    await expect(db.run("SELEC 1")).rejects.toBe('near "SELEC": syntax error');
    await expect(db.all("SELECT * FROM missing")).rejects.toBe("no such table: missing");
  });

  it("closes the connection; later statements get the host's not-open text", async () => {
    expect(await db.close()).toBeNull();
    await expect(db.run("SELECT 1")).rejects.toBe("قاعدة البيانات غير مفتوحة");
  });
});

describe("transaction", () => {
  it("nests with one BEGIN IMMEDIATE and one COMMIT, handing the inner result to the outer work", async () => {
    const result = await db.transaction(async () => {
      await insert(1);
      const inner = await db.transaction(async () => {
        await insert(2);
        return db.transaction(async () => {
          await insert(3);
          return "inner";
        });
      });
      return `${inner}+outer`;
    });
    expect(result).toBe("inner+outer");
    expect(brackets()).toEqual(["BEGIN IMMEDIATE", "COMMIT"]);
    expect(await values()).toEqual([1, 2, 3]);
  });

  it.each([
    {
      failure: "a domain error thrown by the work",
      fail: () => Promise.reject(new DomainError("NOPE", "لا")),
    },
    { failure: "a failing statement", fail: () => db.run("INSERT INTO missing VALUES (1)") },
  ])(
    "an inner failure the outer work catches undoes only the inner rows ($failure)",
    async ({ fail }) => {
      let caught: unknown;
      await db.transaction(async () => {
        await insert(1);
        try {
          await db.transaction(async () => {
            await insert(2);
            await db.transaction(() => insert(3));
            await fail();
          });
        } catch (error) {
          caught = error;
        }
        await insert(4);
      });
      expect(caught).toBeDefined();
      expect(brackets()).toEqual(["BEGIN IMMEDIATE", "COMMIT"]);
      expect(await values()).toEqual([1, 4]);
    },
  );

  it("rolls everything back on a failure and rethrows the very same error", async () => {
    const failure = new DomainError("OUT_OF_STOCK", "الكمية غير كافية");
    const attempt = db.transaction(async () => {
      await insert(1);
      await db.transaction(() => insert(2));
      throw failure;
    });
    await expect(attempt).rejects.toBe(failure);
    expect(brackets()).toEqual(["BEGIN IMMEDIATE", "ROLLBACK"]);
    expect(await values()).toEqual([]);
  });

  it("rejects a failed BEGIN without running the work, and the next call begins afresh", async () => {
    await db.run("BEGIN");
    const work = vi.fn(async () => insert(1));
    await expect(db.transaction(work)).rejects.toBe(
      "cannot start a transaction within a transaction",
    );
    expect(work).not.toHaveBeenCalled();
    await db.run("ROLLBACK");

    recorder.calls.length = 0;
    await db.transaction(() => insert(5));
    expect(brackets()).toEqual(["BEGIN IMMEDIATE", "COMMIT"]);
    expect(await values()).toEqual([5]);
  });

  it("answers a failed COMMIT with its text after one ROLLBACK", async () => {
    const attempt = db.transaction(async () => {
      await db.run("PRAGMA defer_foreign_keys = ON");
      await db.run("INSERT INTO child (parent_id) VALUES ('nobody')");
      await insert(1);
    });
    await expect(attempt).rejects.toBe("FOREIGN KEY constraint failed");
    expect(brackets()).toEqual(["BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"]);
    expect(await values()).toEqual([]);
    expect(await db.all("SELECT * FROM child")).toEqual([]);
  });
});
