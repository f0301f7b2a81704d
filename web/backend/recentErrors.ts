export const RECENT_ERRORS_KEPT = 15;
export const RECENT_ERROR_MESSAGE_LENGTH = 200;

export interface RecentError {
  at: string;
  op: string;
  message: string;
}

export function recentErrorEntry(op: string, error: unknown, nowMs: number): RecentError {
  const text = error instanceof Error ? error.message : String(error);
  // Cut by code points so a surrogate pair is never split.
  const message = Array.from(text).slice(0, RECENT_ERROR_MESSAGE_LENGTH).join("");
  return { at: new Date(nowMs).toISOString(), op, message };
}

/** The old list (any non-list counts as empty) plus the entry, the last 15 kept, oldest first. */
export function appendRecentError(previous: unknown, entry: RecentError): unknown[] {
  const list = Array.isArray(previous) ? previous : [];
  return [...list, entry].slice(-RECENT_ERRORS_KEPT);
}
