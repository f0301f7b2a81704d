/** The main till's clock as this till reckons it: its own clock and the offset the main till showed. */
const CLOCK_WARN_MS = 300_000;

export function createLinkClock(now: () => number) {
  /** Main's clock − own clock, ms. */
  let offset = 0;
  return {
    get offset() {
      return offset;
    },
    /** Now by the main till's clock. */
    mainNow: () => now() + offset,
    /**
     * A moment of this till's clock by the main till's: the shop's day, its order numbers and its
     * kitchen follow the main till. Unchanged while the main till never told its clock.
     */
    toMain: (ownMs: number) => ownMs + offset,
    /** The main till said its clock reads `mainNow` at this moment. */
    learn(mainNow: number): void {
      offset = mainNow - now();
    },
    /** Worth a warning: sales could be booked on another day there. */
    warns: (online: boolean) => online && Math.abs(offset) > CLOCK_WARN_MS,
  };
}

export type LinkClock = ReturnType<typeof createLinkClock>;
