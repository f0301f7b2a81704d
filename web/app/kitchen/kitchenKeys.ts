// Number keys mark tickets, but a barcode scanner that types into the kitchen window sends its
// digits as a burst (at most 80 ms apart, as at the till). A key acts only once 80 ms have passed
// with no other key after it; every key of a burst, the first included, does nothing.
export const BURST_GAP_MS = 80;

export interface KeyGate {
  /** Takes a key at `at` ms; `act` runs later unless the key turns out to be part of a burst. */
  key(at: number, act: () => void): void;
  stop(): void;
}

export function createKeyGate(
  schedule: (work: () => void, ms: number) => unknown = setTimeout,
  cancel: (handle: unknown) => void = (handle) => clearTimeout(handle as number),
): KeyGate {
  let lastAt = -Infinity;
  let pending: unknown = null;
  const drop = () => {
    if (pending !== null) cancel(pending);
    pending = null;
  };
  return {
    key(at, act) {
      const inBurst = at - lastAt <= BURST_GAP_MS;
      lastAt = at;
      drop();
      if (inBurst) return;
      pending = schedule(() => {
        pending = null;
        act();
      }, BURST_GAP_MS + 1);
    },
    stop: drop,
  };
}
