// A linked till's boxes are fresh only once: each carries the time it was sealed (by the main
// till's clock as the till reckons it) and a random id. A box far from now, or one whose id came
// before within that span, is refused, so a box copied off the shop network cannot be run again.
// The ids live in memory; a box sealed before this page started is refused, since the ids seen
// before the start are gone.

/** How far a box's time may be from the main till's clock. */
export const BOX_WINDOW_MS = 120_000;

export type BoxFreshness = "fresh" | "stale" | "replayed" | "unmarked";

export interface SeenBoxes {
  check(tillId: string, boxId: unknown, sentAt: unknown, nowMs: number): BoxFreshness;
}

export function createSeenBoxes(startedMs: number): SeenBoxes {
  let since = startedMs;
  const byTill = new Map<string, Map<string, number>>();
  return {
    check(tillId, boxId, sentAt, nowMs) {
      if (typeof boxId !== "string" || boxId === "") return "unmarked";
      if (typeof sentAt !== "number" || !Number.isFinite(sentAt)) return "unmarked";
      // A clock set back after the start would otherwise refuse every box until it caught up.
      since = Math.min(since, nowMs);
      if (sentAt < since || Math.abs(nowMs - sentAt) > BOX_WINDOW_MS) return "stale";
      const seen = byTill.get(tillId) ?? new Map<string, number>();
      byTill.set(tillId, seen);
      for (const [id, at] of seen) if (nowMs - at > BOX_WINDOW_MS) seen.delete(id);
      if (seen.has(boxId)) return "replayed";
      seen.set(boxId, sentAt);
      return "fresh";
    },
  };
}
