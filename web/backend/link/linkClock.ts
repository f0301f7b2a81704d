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
    /** The main till said its clock reads `mainNow` at this moment. */
    learn(mainNow: number): void {
      offset = mainNow - now();
    },
    /** Worth a warning: sales could be booked on another day there. */
    warns: (online: boolean) => online && Math.abs(offset) > CLOCK_WARN_MS,
  };
}

export type LinkClock = ReturnType<typeof createLinkClock>;
