/** A value bound to an SQL parameter. Arrays and objects travel as compact JSON text. */
export type SqlValue = null | boolean | number | string | unknown[] | Record<string, unknown>;

/** One row of a query: column name → value. */
export type Row = Record<string, unknown>;

/**
 * The backend's only way to the database: one host command per statement, and a nestable
 * transaction (the outermost call brackets the work with BEGIN IMMEDIATE … COMMIT/ROLLBACK).
 */
export interface DbHandle {
  run(sql: string, params?: SqlValue[]): Promise<unknown>;
  all<T extends Row = Row>(sql: string, params?: SqlValue[]): Promise<T[]>;
  transaction<T>(work: () => Promise<T>): Promise<T>;
  close(): Promise<unknown>;
}
