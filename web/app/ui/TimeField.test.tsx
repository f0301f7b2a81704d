// @vitest-environment happy-dom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TimeField } from "./TimeField";
import { renderInDom, type Rendered, typeInto } from "./testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

const REFUSAL = "ليس وقتًا: الساعة ثم الدقيقة، من 00:00 إلى 23:59";

// The field as the settings form holds it: the caller keeps the time it is told.
function Host({ first, onValue }: { first: string; onValue: (time: string) => void }) {
  const [value, setValue] = useState(first);
  return (
    <label>
      بداية العمل
      <TimeField
        value={value}
        onValue={(time) => {
          onValue(time);
          setValue(time);
        }}
      />
    </label>
  );
}

async function renderField(first = "") {
  const onValue = vi.fn();
  rendered = await renderInDom(<Host first={first} onValue={onValue} />);
  const container = rendered.container;
  const input = container.querySelector("input")!;
  return {
    input,
    onValue,
    note: () => container.querySelector(".field-refusal")?.textContent ?? null,
    leave: () =>
      act(async () => input.dispatchEvent(new FocusEvent("focusout", { bubbles: true }))),
  };
}

describe("TimeField", () => {
  it("is a left-to-right text field whose empty state shows words, not a time", async () => {
    const { input } = await renderField();
    expect(input.type).toBe("text");
    expect(input.dir).toBe("ltr");
    expect(input.value).toBe("");
    expect(input.placeholder).not.toMatch(/\d/);
    expect(input.placeholder).toBe("ساعة\u200e:دقيقة");
  });

  it.each([
    ["7:5", "07:05"],
    ["0705", "07:05"],
    ["21:30", "21:30"],
    ["9", "09:00"],
    ["٢١:٤٥", "21:45"],
    ["۰۸۱۵", "08:15"],
    ["٩٫٣٠", "09:30"],
  ])("takes %j as %s and shows it so once left", async (typed, time) => {
    const { input, onValue, note, leave } = await renderField("10:00");
    await typeInto(input, typed);
    expect(onValue).toHaveBeenLastCalledWith(time);
    expect(note()).toBeNull();
    expect(input.value).toBe(typed);
    await leave();
    expect(input.value).toBe(time);
  });

  it.each(["24:00", "10:60", "9 م", "9 PM", "09:00:00", "ساعة"])(
    "refuses %j under the field and keeps the last time",
    async (typed) => {
      const { input, onValue, note, leave } = await renderField("10:00");
      await typeInto(input, typed);
      expect(note()).toBe(REFUSAL);
      expect(onValue).not.toHaveBeenCalled();
      expect(input.getAttribute("aria-invalid")).toBe("true");
      expect(input.getAttribute("aria-describedby")).toBe(
        rendered!.container.querySelector(".field-refusal")!.id,
      );
      await leave();
      expect(input.value).toBe("10:00");
      expect(note()).toBeNull();
      expect(input.getAttribute("aria-invalid")).toBeNull();
    },
  );

  it("takes a good time after a refused text", async () => {
    const { input, onValue, note } = await renderField("10:00");
    await typeInto(input, "25");
    expect(note()).toBe(REFUSAL);
    await typeInto(input, "23");
    expect(note()).toBeNull();
    expect(onValue).toHaveBeenCalledExactlyOnceWith("23:00");
  });

  it("reports an emptied field as no time, the hours being optional", async () => {
    const { input, onValue, note, leave } = await renderField("10:00");
    await typeInto(input, "  ");
    expect(onValue).toHaveBeenLastCalledWith("");
    expect(note()).toBeNull();
    await leave();
    expect(input.value).toBe("");
  });

  it("shows a time the caller sets, and keeps typed text that names the same time", async () => {
    const onValue = vi.fn();
    const field = (value: string) => <TimeField value={value} onValue={onValue} />;
    rendered = await renderInDom(field("10:00"));
    const input = rendered.container.querySelector("input")!;
    await typeInto(input, "٧:٥");
    await rendered.rerender(field("07:05"));
    expect(input.value).toBe("٧:٥");
    await rendered.rerender(field("02:00"));
    expect(input.value).toBe("02:00");
    await rendered.rerender(field(""));
    expect(input.value).toBe("");
  });
});
