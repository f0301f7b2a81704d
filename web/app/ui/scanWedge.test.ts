// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createScanWedge, HELD_KEYS_EVENT, type WedgeKey, type WedgeTimer } from "./scanWedge";

/** A timer the test runs by hand: the page may get round to it before keys still queued. */
function manualTimer() {
  let pending: (() => void) | null = null;
  const timer: WedgeTimer = {
    set: (run) => (pending = run),
    clear: () => (pending = null),
  };
  const fire = () => {
    const run = pending;
    pending = null;
    run?.();
  };
  return { timer, fire };
}

function key(
  key: string,
  target: EventTarget | null,
  timeStamp: number,
  mods: Partial<WedgeKey> = {},
) {
  return {
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
    key,
    target,
    timeStamp,
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  };
}

function setUp(holds = (_target: EventTarget | null) => true) {
  const { timer, fire } = manualTimer();
  const scanned: { code: string; target: EventTarget | null }[] = [];
  const wedge = createScanWedge({
    onScan: (code, target) => (scanned.push({ code, target }), true),
    holds,
    timer,
  });
  /** Presses each character `gapMs` after the one before, from `from`; then Enter `enterMs` after the last. */
  const press = (
    text: string,
    gapMs: number,
    target: EventTarget | null,
    from = 0,
    enterMs = gapMs,
  ) => {
    const chars = [...text].map((ch, index) => {
      const event = key(ch, target, from + index * gapMs);
      wedge(event);
      return event;
    });
    const enter = key("Enter", target, from + (chars.length - 1) * gapMs + enterMs);
    wedge(enter);
    return { chars, enter };
  };
  return { wedge, scanned, press, fire };
}

function field(value = "") {
  const input = document.createElement("input");
  document.body.append(input);
  input.value = value;
  input.setSelectionRange(value.length, value.length);
  const typed: string[] = [];
  input.addEventListener("input", () => typed.push(input.value));
  return { input, typed };
}

afterEach(() => document.body.replaceChildren());

describe("telling a scanner's burst from typing by when the keys were pressed", () => {
  const button = document.createElement("button");

  it.each([
    ["twelve digits 3 ms apart", "622300000017", 3, 3, ["622300000017"]],
    ["the same 80 ms apart", "622300000017", 80, 80, ["622300000017"]],
    ["Enter 180 ms after the last digit", "622300000017", 10, 180, ["622300000017"]],
    ["Enter 181 ms after the last digit", "622300000017", 10, 181, []],
    ["the same typed 120 ms apart", "622300000017", 120, 120, []],
    ["two characters", "12", 10, 10, []],
  ])("%s", (_label, text, gap, enterMs, expected) => {
    const { scanned, press } = setUp();
    const { enter } = press(text, gap, button, 1000, enterMs);
    expect(scanned.map(({ code }) => code)).toEqual(expected);
    expect(enter.preventDefault).toHaveBeenCalledTimes(expected.length);
  });

  it("keeps scanned characters from the rest of the page, but lets a lone + through", () => {
    const { press } = setUp();
    const { chars } = press("+123", 20, button);
    expect(chars[0].stopPropagation).not.toHaveBeenCalled();
    expect(chars.slice(1).every((event) => event.stopPropagation.mock.calls.length === 1)).toBe(
      true,
    );
  });

  it("ignores keys with Ctrl, and Shift inside a burst", () => {
    const { wedge, scanned } = setUp();
    for (const [index, ch] of [..."1234"].entries())
      wedge(key(ch, button, index, { ctrlKey: true }));
    wedge(key("Enter", button, 4));
    expect(scanned).toEqual([]);
    wedge(key("A", button, 100));
    wedge(key("Shift", button, 102));
    wedge(key("B", button, 104));
    wedge(key("C", button, 106));
    wedge(key("Enter", button, 108));
    expect(scanned.map(({ code }) => code)).toEqual(["ABC"]);
  });
});

describe("a scan into a field", () => {
  it("never reaches the field: the field keeps what was typed before and the scan is taken", () => {
    const { input, typed } = field("500");
    const { scanned, press } = setUp();
    const { chars } = press("6221001", 3, input, 5000);
    expect(chars.every((event) => event.preventDefault.mock.calls.length === 1)).toBe(true);
    expect(scanned).toEqual([{ code: "6221001", target: input }]);
    expect(input.value).toBe("500");
    expect(typed).toEqual([]);
  });

  it("hands keys typed by hand to the field in order, at the caret, each once it is known", () => {
    const { input, typed } = field("12");
    input.setSelectionRange(1, 1);
    const { wedge, scanned, fire } = setUp();
    wedge(key("a", input, 0));
    expect(input.value).toBe("12");
    wedge(key("b", input, 120));
    expect(input.value).toBe("1a2");
    fire();
    expect(typed).toEqual(["1a2", "1ab2"]);
    const enter = key("Enter", input, 300);
    wedge(enter);
    expect(enter.preventDefault).not.toHaveBeenCalled();
    expect(scanned).toEqual([]);
  });

  it("tells the field what it will hold while its keys wait, and its own text when they were a scan", () => {
    const { input } = field("12");
    input.setSelectionRange(1, 1);
    const told: string[] = [];
    input.addEventListener(HELD_KEYS_EVENT, (event) => told.push((event as CustomEvent).detail));
    const { wedge, press, fire } = setUp();
    wedge(key("a", input, 0));
    wedge(key("b", input, 120));
    fire();
    expect(told).toEqual(["1a2", "1ab2"]);
    expect(input.value).toBe("1ab2");

    told.length = 0;
    press("621", 3, input, 5000);
    expect(told).toEqual(["1ab62", "1ab622", "1ab6212", "1ab2"]);
    expect(input.value).toBe("1ab2");
  });

  it("writes a short fast burst before its Enter goes on", () => {
    const { input } = field();
    const { press, scanned } = setUp();
    const { enter } = press("12", 5, input);
    expect(input.value).toBe("12");
    expect(enter.preventDefault).not.toHaveBeenCalled();
    expect(scanned).toEqual([]);
  });

  it("puts the field back when the page let part of a scan in before the rest came", () => {
    const { input } = field("7");
    const { wedge, scanned, fire } = setUp();
    wedge(key("1", input, 0));
    wedge(key("2", input, 3));
    // The page was busy: the timer ran while the rest of the burst waited in the queue.
    fire();
    expect(input.value).toBe("712");
    for (const [index, ch] of [..."3456"].entries()) wedge(key(ch, input, 6 + 3 * index));
    wedge(key("Enter", input, 20));
    expect(scanned.map(({ code }) => code)).toEqual(["123456"]);
    expect(input.value).toBe("7");
  });

  it("leaves a field it does not hold to its own keys, and still takes the scan's Enter", () => {
    const { input } = field("x");
    const { press, scanned } = setUp(() => false);
    const { chars, enter } = press("6221", 5, input);
    expect(chars.some((event) => event.preventDefault.mock.calls.length > 0)).toBe(false);
    expect(enter.preventDefault).toHaveBeenCalled();
    expect(scanned.map(({ code }) => code)).toEqual(["6221"]);
  });

  it("keeps a list's entry through a scan; a key typed by hand picks the entry it starts", () => {
    const list = document.createElement("select");
    list.innerHTML = ["none", "500 up", "1000 up"]
      .map((text) => `<option>${text}</option>`)
      .join("");
    document.body.append(list);
    const changes: string[] = [];
    list.addEventListener("change", () => changes.push(list.value));
    const { wedge, press, scanned, fire } = setUp();
    press("5006221", 3, list);
    expect(scanned.map(({ code }) => code)).toEqual(["5006221"]);
    expect(list.value).toBe("none");
    wedge(key("1", list, 1000));
    fire();
    expect(changes).toEqual(["1000 up"]);
  });

  it("hands the held keys over before a key that is no character", () => {
    const { input } = field();
    const { wedge } = setUp();
    wedge(key("4", input, 0));
    wedge(key("Backspace", input, 10));
    expect(input.value).toBe("4");
  });
});
