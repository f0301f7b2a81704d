/** Turns a union of handler maps into the one map type that holds all their members. */
export type JoinedTable<U> = (U extends unknown ? (area: U) => void : never) extends (
  area: infer I,
) => void
  ? I
  : never;

/**
 * Joins the maps of every area into one lookup; a name registered twice is a programming
 * error found at start, not a handler silently replaced.
 */
export function joinHandlerTables<H>(
  areas: readonly Record<string, H>[],
  what: string,
): ReadonlyMap<string, H> {
  const table = new Map<string, H>();
  for (const area of areas) {
    for (const [name, handler] of Object.entries(area)) {
      if (table.has(name)) throw new Error(`${what} registered twice: ${name}`);
      table.set(name, handler);
    }
  }
  return table;
}
