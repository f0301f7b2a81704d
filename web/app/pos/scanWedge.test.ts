import { describe, expect, it, vi } from "vitest";
import { createScanWedge, type WedgeClock, type WedgeKey } from "./scanWedge";

function fakeClock() {
  let now = 0;
  let pending: { run: () => void; at: number } | null = null;
  const clock: WedgeClock = {
    now: () => now,
    setTimer: (run, ms) => (pending = { run, at: now + ms }),
    clearTimer: () => (pending = null),
  };
  const advance = (ms: number) => {
    now += ms;
    if (pending && pending.at <= now) {
      const { run } = pending;
      pending = null;
      run();
    }
  };
  return { clock, advance };
}

function key(key: string, target: EventTarget | null = null, mods: Partial<WedgeKey> = {}) {
  return {
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
    key,
    target,
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  };
}

/** Feeds the text one character every `gapMs`, then Enter; answers the Enter event. */
function feed(text: string, gapMs: number, target: EventTarget | null = null) {
  const { clock, advance } = fakeClock();
  const scanned: string[] = [];
  const wedge = createScanWedge((code) => scanned.push(code), clock);
  const chars = [...text].map((ch) => {
    const event = key(ch, target);
    wedge(event);
    advance(gapMs);
    return event;
  });
  const enter = key("Enter", target);
  wedge(enter);
  return { scanned, enter, chars };
}

describe("telling a scanner's burst from typing", () => {
  const button = { tagName: "BUTTON" } as unknown as EventTarget;

  it.each([
    ["twelve digits 30 ms apart", "622300000017", 30, ["622300000017"]],
    ["the same 80 ms apart", "622300000017", 80, ["622300000017"]],
    ["the same typed 120 ms apart", "622300000017", 120, []],
    ["two characters", "12", 10, []],
    ["a burst that ended 180 ms before Enter", "1234", 0, []],
  ])("%s", (_label, text, gap, expected) => {
    const { scanned, enter } = gap === 0 ? feedThenWait(text, 200) : feed(text, gap, button);
    expect(scanned).toEqual(expected);
    expect(enter.preventDefault).toHaveBeenCalledTimes(expected.length);
  });

  function feedThenWait(text: string, waitMs: number) {
    const { clock, advance } = fakeClock();
    const scanned: string[] = [];
    const wedge = createScanWedge((code) => scanned.push(code), clock);
    for (const ch of text) wedge(key(ch, button));
    advance(waitMs);
    const enter = key("Enter", button);
    wedge(enter);
    return { scanned, enter };
  }

  it("keeps scanned characters from the rest of the page, but lets a lone + through", () => {
    const { chars } = feed("+123", 20, button);
    expect(chars[0].stopPropagation).not.toHaveBeenCalled();
    expect(chars.slice(1).every((event) => event.stopPropagation.mock.calls.length === 1)).toBe(
      true,
    );
  });

  it("stays out of text fields and ignores keys with Ctrl", () => {
    const input = { tagName: "INPUT", type: "search" } as unknown as EventTarget;
    expect(feed("622300000017", 20, input).scanned).toEqual([]);
    const { clock } = fakeClock();
    const scanned: string[] = [];
    const wedge = createScanWedge((code) => scanned.push(code), clock);
    for (const ch of "1234") wedge(key(ch, button, { ctrlKey: true }));
    wedge(key("Enter", button));
    expect(scanned).toEqual([]);
  });
});
