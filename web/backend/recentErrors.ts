import { cutToCodePoints } from "../domain/text";

export const RECENT_ERRORS_KEPT = 15;
export const RECENT_ERROR_MESSAGE_LENGTH = 200;

export interface RecentError {
  at: string;
  op: string;
  message: string;
}

export function recentErrorEntry(op: string, error: unknown, nowMs: number): RecentError {
  const text = error instanceof Error ? error.message : String(error);
  const message = cutToCodePoints(text, RECENT_ERROR_MESSAGE_LENGTH);
  return { at: new Date(nowMs).toISOString(), op, message };
}

/** The old list (any non-list counts as empty) plus the entry, the last 15 kept, oldest first. */
export function appendRecentError(previous: unknown, entry: RecentError): unknown[] {
  const list = Array.isArray(previous) ? previous : [];
  return [...list, entry].slice(-RECENT_ERRORS_KEPT);
}
