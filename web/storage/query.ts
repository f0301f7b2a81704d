import type { DbHandle, Row, SqlValue } from "./dbHandle.types";

/** The first row a query answers, or null. */
export async function firstRow<T extends Row = Row>(
  db: DbHandle,
  sql: string,
  params: SqlValue[] = [],
): Promise<T | null> {
  const rows = await db.all<T>(sql, params);
  return rows[0] ?? null;
}
