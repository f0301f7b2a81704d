/** Reading JSON values that come from storage or from a caller, where any shape may arrive. */

/** True for an object that is not an array: a record whose named keys can be read. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The value when it is an object and not an array; otherwise a fresh empty object. */
export function plainObject<T extends object = Record<string, unknown>>(value: unknown): T {
  return (isPlainObject(value) ? value : {}) as T;
}

/** A stored JSON text as a value of any shape; empty, missing or malformed text gives {}. */
export function parseStoredJson(text: unknown): unknown {
  // Most stored objects are empty; long lists of rows skip the parse for them.
  if (text === "{}") return {};
  if (typeof text !== "string" || !text.trim()) return {};
  try {
    return JSON.parse(text);
  } catch {
    return {};
  }
}

/** The JSON object a text holds; {} for empty or unreadable text or JSON that is not an object. */
export function parseJsonObject<T extends object = Record<string, unknown>>(text: unknown): T {
  return plainObject<T>(parseStoredJson(text));
}
