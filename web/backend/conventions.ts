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
