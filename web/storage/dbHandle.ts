import type { DbHandle, Row, SqlValue } from "./dbHandle.types";

/** The host's command call: resolves with the answer, rejects with the host's plain error text. */
export type HostInvoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/**
 * One host command per statement. The outermost `transaction` brackets its work with
 * BEGIN IMMEDIATE … COMMIT/ROLLBACK; an inner call runs under a savepoint, so an inner failure
 * that the outer work catches undoes only the inner statements. The depth belongs to the handle:
 * it is sound only while all database work runs on one serial queue.
 */
export function createDbHandle(invoke: HostInvoke): DbHandle {
  let depth = 0;
  let savepoints = 0;

  const run = (sql: string, params: SqlValue[] = []) => invoke("db_run", { sql, params });
  const all = <T extends Row = Row>(sql: string, params: SqlValue[] = []) =>
    invoke<T[]>("db_all", { sql, params });

  // A failed rollback must not hide the error that caused it.
  const quietly = (sql: string) => run(sql).catch(() => undefined);

  async function outermost<T>(work: () => Promise<T>): Promise<T> {
    await run("BEGIN IMMEDIATE");
    depth = 1;
    try {
      const result = await work();
      await run("COMMIT");
      return result;
    } catch (error) {
      await quietly("ROLLBACK");
      throw error;
    } finally {
      depth = 0;
    }
  }

  async function nested<T>(work: () => Promise<T>): Promise<T> {
    const name = `dafrel_sp_${++savepoints}`;
    await run(`SAVEPOINT ${name}`);
    depth += 1;
    try {
      const result = await work();
      await run(`RELEASE ${name}`);
      return result;
    } catch (error) {
      await quietly(`ROLLBACK TO ${name}`);
      await quietly(`RELEASE ${name}`);
      throw error;
    } finally {
      depth -= 1;
    }
  }

  return {
    run,
    all,
    transaction: (work) => (depth > 0 ? nested(work) : outermost(work)),
    close: async () => {
      await invoke("db_close", {});
      return null;
    },
  };
}
