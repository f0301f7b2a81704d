// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NumberInput } from "./NumberInput";
import { checkTypedNumber, lineBounds, type NumberBounds } from "./typedNumber";
import { renderInDom, type Rendered, typeInto } from "./testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

async function renderField(value: number, bounds: NumberBounds = {}, onValue = vi.fn()) {
  const field = (next: number) => <NumberInput value={next} onValue={onValue} {...bounds} />;
  rendered = await renderInDom(field(value));
  const input = rendered.container.querySelector("input")!;
  return {
    input,
    onValue,
    note: () => rendered!.container.querySelector(".field-refusal")?.textContent ?? null,
    setValue: (next: number) => rendered!.rerender(field(next)),
  };
}

describe("checkTypedNumber", () => {
  it.each<[string, NumberBounds, number]>([
    ["", {}, 0],
    ["  ", {}, 0],
    ["2.", {}, 2],
    ["1.50", {}, 1.5],
    ["-3", {}, -3],
    ["٣٥٠٠", { min: 0 }, 3500],
    ["۲٫۵", { min: 0, max: 10 }, 2.5],
    ["١٢٬٥٠٠", { max: 12_500 }, 12_500],
    ["24", { whole: true, max: 24 }, 24],
    ["1,500", {}, 1500],
    ["1,500", { quantity: true }, 1.5],
    ["12,500", { min: 0, max: 1000, quantity: true }, 12.5],
    ["١٫٥", { quantity: true }, 1.5],
    ["١٬٥٠٠", { quantity: true }, 1500],
  ])("reads %j within %j as %s", (text, bounds, expected) => {
    expect(checkTypedNumber(text, bounds)).toEqual({ value: expected });
  });

  it.each<[string, NumberBounds, string]>([
    ["abc", {}, "ليس رقمًا: اكتب أرقامًا فقط"],
    ["Infinity", {}, "ليس رقمًا: اكتب أرقامًا فقط"],
    ["26291234567895", { max: 1_000_000 }, "أكبر من المسموح: 1,000,000 على الأكثر"],
    ["1e308", { max: 100 }, "أكبر من المسموح: 100 على الأكثر"],
    ["٥٠٠", { max: 400, maxNote: " بهذا السعر" }, "أكبر من المسموح: 400 على الأكثر بهذا السعر"],
    ["-1", { min: 0 }, "أقل من المسموح: 0 على الأقل"],
    ["2.5", { whole: true }, "عدد صحيح فقط، بلا كسور"],
    ["1,500.5", { quantity: true }, "ليس رقمًا: اكتب أرقامًا فقط"],
  ])("refuses %j within %j with its reason", (text, bounds, refusal) => {
    expect(checkTypedNumber(text, bounds)).toEqual({ refusal });
  });
});

describe("NumberInput", () => {
  it.each<[number, string]>([
    [0, ""],
    [Number.NaN, ""],
    [2.5, "2.5"],
    [-4, "-4"],
  ])("starts value %s as %j in a text field with a decimal keyboard", async (value, text) => {
    const { input } = await renderField(value);
    expect(input.value).toBe(text);
    expect(input.type).toBe("text");
    expect(input.inputMode).toBe("decimal");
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

  it("keeps Arabic-Indic digits on screen and reports their number", async () => {
    const { input, onValue, setValue, note } = await renderField(0, { min: 0 });
    await typeInto(input, "٣٥٠٠");
    expect(onValue).toHaveBeenLastCalledWith(3500);
    await setValue(3500);
    expect(input.value).toBe("٣٥٠٠");
    expect(note()).toBeNull();
  });

  it("reads a quantity's comma as the decimal point and keeps the text while the weight echoes back", async () => {
    const { input, onValue, setValue, note } = await renderField(1, lineBounds(1, 40_000).qty);
    await typeInto(input, "1,500");
    expect(onValue).toHaveBeenLastCalledWith(1.5);
    await setValue(1.5);
    expect(input.value).toBe("1,500");
    expect(input.hasAttribute("quantity")).toBe(false);
    expect(note()).toBeNull();
  });

  it("reports 0 for an emptied field", async () => {
    const { input, onValue } = await renderField(5);
    await typeInto(input, "");
    expect(onValue).toHaveBeenLastCalledWith(0);
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });

  it("keeps the last number and says why while the text is refused, then takes a good one", async () => {
    const { input, onValue, note } = await renderField(0, { min: 0, max: 1000 });
    await typeInto(input, "12");
    expect(onValue).toHaveBeenLastCalledWith(12);
    await typeInto(input, "12x");
    expect(note()).toBe("ليس رقمًا: اكتب أرقامًا فقط");
    await typeInto(input, "126291234567895");
    expect(note()).toBe("أكبر من المسموح: 1,000 على الأكثر");
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(input.getAttribute("aria-describedby")).toBe(
      rendered!.container.querySelector(".field-refusal")!.id,
    );
    expect(onValue).toHaveBeenCalledTimes(1);
    await typeInto(input, "13");
    expect(onValue).toHaveBeenLastCalledWith(13);
    expect(note()).toBeNull();
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });

  it("shows the number in force again when the field is left holding a refused text", async () => {
    const { input, note, setValue } = await renderField(0, { max: 100 });
    await typeInto(input, "40");
    await setValue(40);
    await typeInto(input, "1e308");
    expect(note()).toBe("أكبر من المسموح: 100 على الأكثر");
    await act(async () => {
      input.dispatchEvent(new FocusEvent("blur"));
      input.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    });
    expect(input.value).toBe("40");
    expect(note()).toBeNull();
  });

  it("asks for a numeric keyboard for whole numbers", async () => {
    const { input } = await renderField(1, { whole: true });
    expect(input.inputMode).toBe("numeric");
  });
});
