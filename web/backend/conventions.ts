/** A stored JSON text as a value; empty, missing or malformed text gives an empty object. */
export function parseJsonObject(text: unknown): unknown {
  if (typeof text !== "string" || !text.trim()) return {};
  try {
    return JSON.parse(text);
  } catch {
    return {};
  }
}

/** The prefix and the first 12 hexadecimal digits of a fresh UUID, upper case. */
export function newPrefixedId(prefix: string): string {
  return prefix + globalThis.crypto.randomUUID().replace(/-/g, "").slice(0, 12).toUpperCase();
}

export function omitKeys(
  source: Record<string, unknown>,
  keys: ReadonlySet<string>,
): Record<string, unknown> {
  return Object.fromEntries(Object.entries(source).filter(([key]) => !keys.has(key)));
}
