// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { NumberInput, readTypedNumber } from "./NumberInput";
import { renderInDom, type Rendered, typeInto } from "./testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

async function renderField(value: number, onValue = vi.fn()) {
  rendered = await renderInDom(<NumberInput value={value} onValue={onValue} />);
  const input = rendered.container.querySelector("input")!;
  return {
    input,
    onValue,
    setValue: (next: number) => rendered!.rerender(<NumberInput value={next} onValue={onValue} />),
  };
}

function markBadInput(input: HTMLInputElement) {
  Object.defineProperty(input, "validity", { configurable: true, value: { badInput: true } });
}

describe("readTypedNumber", () => {
  it.each<[string, boolean, number | null]>([
    ["", false, 0],
    ["  ", false, 0],
    ["2.", false, 2],
    ["1.50", false, 1.5],
    ["-3", false, -3],
    ["abc", false, null],
    ["Infinity", false, null],
    ["", true, null],
  ])("reads %j (bad input %s) as %s", (text, badInput, expected) => {
    expect(readTypedNumber(text, badInput)).toBe(expected);
  });
});

describe("NumberInput", () => {
  it.each<[number, string]>([
    [0, ""],
    [Number.NaN, ""],
    [2.5, "2.5"],
    [-4, "-4"],
  ])("starts value %s as %j", async (value, text) => {
    const { input } = await renderField(value);
    expect(input.value).toBe(text);
    expect(input.type).toBe("number");
    expect(input.step).toBe("any");
  });

  it("keeps typed text when the caller echoes its number and replaces it for another number", async () => {
    const { input, onValue, setValue } = await renderField(1.5);
    await typeInto(input, "1.50");
    expect(onValue).toHaveBeenLastCalledWith(1.5);
    await setValue(1.5);
    expect(input.value).toBe("1.50");
    await setValue(7);
    expect(input.value).toBe("7");
    await setValue(0);
    expect(input.value).toBe("");
  });

  it("reports 0 for an emptied field", async () => {
    const { input, onValue } = await renderField(5);
    await typeInto(input, "");
    expect(onValue).toHaveBeenLastCalledWith(0);
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });

  it("keeps the last number and shows itself invalid for text the engine cannot read", async () => {
    const { input, onValue } = await renderField(0);
    await typeInto(input, "12");
    expect(onValue).toHaveBeenLastCalledWith(12);
    markBadInput(input);
    await typeInto(input, "");
    expect(onValue).toHaveBeenCalledTimes(1);
    expect(input.getAttribute("aria-invalid")).toBe("true");
    Object.defineProperty(input, "validity", { configurable: true, value: { badInput: false } });
    await typeInto(input, "13");
    expect(onValue).toHaveBeenLastCalledWith(13);
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });

  it("shows itself invalid when unreadable text is typed into an empty field", async () => {
    const { input, onValue } = await renderField(0);
    markBadInput(input);
    await typeInto(input, "");
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(onValue).not.toHaveBeenCalled();
  });
});
