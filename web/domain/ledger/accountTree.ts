/** Folding of the accounts tree: large groups (many clients) start folded. */

export interface TreeRow {
  key: string;
  parent: string | null;
  group: boolean;
}

/** A group with more than this many direct children starts folded. */
export const FOLD_ABOVE = 8;

export function initiallyFolded(rows: readonly TreeRow[]): Set<string> {
  const children = new Map<string, number>();
  for (const row of rows)
    if (row.parent !== null) children.set(row.parent, (children.get(row.parent) ?? 0) + 1);
  return new Set(
    rows
      .filter((row) => row.group && (children.get(row.key) ?? 0) > FOLD_ABOVE)
      .map((row) => row.key),
  );
}

/** Every row under a folded group, at any depth. */
export function hiddenByFold(rows: readonly TreeRow[], folded: ReadonlySet<string>): Set<string> {
  const parentOf = new Map(rows.map((row) => [row.key, row.parent]));
  const hidden = new Set<string>();
  for (const row of rows) {
    for (let up = row.parent; up !== null && up !== undefined; up = parentOf.get(up) ?? null) {
      if (folded.has(up)) {
        hidden.add(row.key);
        break;
      }
    }
  }
  return hidden;
}
