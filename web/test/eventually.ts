import { vi } from "vitest";

// Waits for a condition that real processes bring about. vi.waitFor gives up after one second
// by default, which a loaded two-core machine can pass while the event is still on its way; the
// poll returns as soon as the condition holds, so the longer cap costs nothing when all is well.
export const EVENTUALLY_MS = 15_000;

export function eventually<T>(
  check: () => T | Promise<T>,
  options: { timeout?: number; interval?: number } = {},
): Promise<T> {
  return vi.waitFor(check, { timeout: EVENTUALLY_MS, interval: 20, ...options });
}
