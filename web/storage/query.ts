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

/**
 * The rows of a large read, packed by SQLite into one JSON text of arrays: column names are not
 * repeated on every row, so far fewer bytes cross the host. `columns` are names the query
 * answers, fixed text of the caller's. The rows' order is SQLite's; a caller that needs one sorts.
 */
export async function packedRows<T extends Row>(
  db: DbHandle,
  sql: string,
  params: SqlValue[],
  columns: readonly (keyof T & string)[],
): Promise<T[]> {
  const packed = await firstRow<{ rows: string }>(
    db,
    `SELECT json_group_array(json_array(${columns.join(", ")})) AS rows FROM (${sql})`,
    params,
  );
  return (JSON.parse(packed!.rows) as unknown[][]).map((values) => {
    const row: Row = {};
    for (let i = 0; i < columns.length; i++) row[columns[i]] = values[i];
    return row as T;
  });
}
