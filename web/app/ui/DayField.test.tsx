// @vitest-environment happy-dom
import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DayField } from "./DayField";
import { click, pressKey, renderInDom, type Rendered, typeInto } from "./testing/renderInDom";

let rendered: Rendered | null = null;
beforeEach(() => {
  // Only the clock is fixed (today is Sunday 13 December 2026); React's own timers stay real.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 11, 13, 10, 30));
});
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.useRealTimers();
});

interface Setup {
  value?: string;
  min?: string;
  max?: string;
  required?: boolean;
  today?: string;
}

// The field as the screens hold it: the caller keeps the day it is told.
function Host({
  value: first = "",
  onValue,
  ...bounds
}: Setup & { onValue: (day: string) => void }) {
  const [value, setValue] = useState(first);
  return (
    <label>
      اليوم
      <DayField
        value={value}
        onValue={(day) => {
          onValue(day);
          setValue(day);
        }}
        {...bounds}
      />
    </label>
  );
}

async function renderField(setup: Setup = {}) {
  const onValue = vi.fn();
  rendered = await renderInDom(<Host onValue={onValue} {...setup} />);
  const container = rendered.container;
  const input = container.querySelector("input")!;
  const sheet = () => document.querySelector<HTMLElement>(".day-calendar");
  const inSheet = (label: string) =>
    sheet()!.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
  const day = (date: number) =>
    [...sheet()!.querySelectorAll<HTMLButtonElement>(".day-calendar-day")].find(
      (button) => button.textContent === String(date),
    )!;
  return {
    input,
    onValue,
    toggle: container.querySelector<HTMLButtonElement>(".day-field-open")!,
    note: () => container.querySelector(".field-refusal")?.textContent ?? null,
    leave: () =>
      act(async () => input.dispatchEvent(new FocusEvent("focusout", { bubbles: true }))),
    sheet,
    title: () => sheet()!.querySelector(".day-calendar-head strong")!.textContent,
    inSheet,
    day,
  };
}

describe("DayField typing", () => {
  it("shows the day year first, left to right, in a text field", async () => {
    const { input } = await renderField({ value: "2026-03-05" });
    expect(input.value).toBe("2026/03/05");
    expect(input.type).toBe("text");
    expect(input.dir).toBe("ltr");
  });

  it.each([
    ["2026/3/1", "2026-03-01", "2026/03/01"],
    ["13/12/2026", "2026-12-13", "2026/12/13"],
    ["٢٠٢٦/١٢/٢٠", "2026-12-20", "2026/12/20"],
    ["۱۵-۰۱-۲۰۲۷", "2027-01-15", "2027/01/15"],
  ])("takes %j as %s and shows it as %j once left", async (typed, day, shown) => {
    const { input, onValue, note, leave } = await renderField({ value: "2026-01-01" });
    await typeInto(input, typed);
    expect(onValue).toHaveBeenLastCalledWith(day);
    expect(note()).toBeNull();
    expect(input.value).toBe(typed);
    await leave();
    expect(input.value).toBe(shown);
  });

  it.each<[string, Setup, string]>([
    ["2026/02/30", {}, "ليس تاريخًا: السنة ثم الشهر ثم اليوم"],
    ["12/31/2026", {}, "ليس تاريخًا: السنة ثم الشهر ثم اليوم"],
    ["2026/12", {}, "ليس تاريخًا: السنة ثم الشهر ثم اليوم"],
    ["", { required: true }, "التاريخ مطلوب"],
    ["2026/12/12", { min: "2026-12-13" }, "قبل أول يوم مسموح (\u20662026/12/13\u2069)"],
    ["١٤/١٢/٢٠٢٦", { max: "2026-12-13" }, "بعد آخر يوم مسموح (\u20662026/12/13\u2069)"],
  ])("refuses %j with %j under the field and keeps the last day", async (typed, setup, refusal) => {
    const { input, onValue, note, leave } = await renderField({ value: "2026-12-13", ...setup });
    await typeInto(input, typed);
    expect(note()).toBe(refusal);
    expect(onValue).not.toHaveBeenCalled();
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(input.getAttribute("aria-describedby")).toBe(
      rendered!.container.querySelector(".field-refusal")!.id,
    );
    await leave();
    expect(input.value).toBe("2026/12/13");
    expect(note()).toBeNull();
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });

  it("takes a good day after a refused text", async () => {
    const { input, onValue, note } = await renderField({ value: "2026-12-13" });
    await typeInto(input, "2026/12/3x");
    expect(note()).not.toBeNull();
    await typeInto(input, "2026/12/30");
    expect(note()).toBeNull();
    expect(onValue).toHaveBeenCalledExactlyOnceWith("2026-12-30");
  });

  it("reports an emptied field as no day where it may be empty", async () => {
    const { input, onValue, note, leave } = await renderField({ value: "2026-12-13" });
    await typeInto(input, "");
    expect(onValue).toHaveBeenLastCalledWith("");
    expect(note()).toBeNull();
    await leave();
    expect(input.value).toBe("");
  });

  it("shows a day the caller sets, and keeps typed text that names the same day", async () => {
    const onValue = vi.fn();
    const field = (value: string) => <DayField value={value} onValue={onValue} />;
    rendered = await renderInDom(field("2026-12-13"));
    const input = rendered.container.querySelector("input")!;
    await typeInto(input, "٣/١/٢٠٢٧");
    await rendered.rerender(field("2027-01-03"));
    expect(input.value).toBe("٣/١/٢٠٢٧");
    await rendered.rerender(field("2027-02-01"));
    expect(input.value).toBe("2027/02/01");
    await rendered.rerender(field(""));
    expect(input.value).toBe("");
  });
});

describe("DayField calendar", () => {
  it("opens on the day's month, Saturday first, today marked, and picks a day", async () => {
    const { input, toggle, onValue, sheet, title, day } = await renderField({
      value: "2026-12-05",
    });
    expect(sheet()).toBeNull();
    await click(toggle);
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    expect(title()).toBe("ديسمبر 2026");
    expect([...sheet()!.querySelectorAll("th")].map((th) => th.textContent)).toEqual([
      "س",
      "ح",
      "ن",
      "ث",
      "ر",
      "خ",
      "ج",
    ]);
    // 1 December 2026 is a Tuesday, under the fourth initial.
    const firstWeek = [...sheet()!.querySelectorAll("tbody tr:first-child td")];
    expect(firstWeek.map((cell) => cell.textContent)).toEqual(["", "", "", "1", "2", "3", "4"]);
    expect(day(13).getAttribute("aria-current")).toBe("date");
    expect(day(13).getAttribute("aria-label")).toBe("الأحد، 13 ديسمبر 2026");
    expect(day(5).getAttribute("aria-pressed")).toBe("true");
    expect(document.activeElement).toBe(day(5));

    await click(day(20));
    expect(onValue).toHaveBeenLastCalledWith("2026-12-20");
    expect(input.value).toBe("2026/12/20");
    expect(sheet()).toBeNull();
    expect(document.activeElement).toBe(input);
  });

  it("opens on today's month for an empty field and goes from month to month", async () => {
    const { toggle, onValue, title, inSheet, day } = await renderField();
    await click(toggle);
    expect(title()).toBe("ديسمبر 2026");
    expect(document.activeElement).toBe(day(13));
    await click(inSheet("الشهر التالي"));
    expect(title()).toBe("يناير 2027");
    await click(inSheet("الشهر السابق"));
    await click(inSheet("الشهر السابق"));
    await click(inSheet("الشهر السابق"));
    expect(title()).toBe("أكتوبر 2026");
    await click(day(31));
    expect(onValue).toHaveBeenLastCalledWith("2026-10-31");
  });

  it("marks the shop's day as today while the clock has passed midnight before the day's start", async () => {
    vi.setSystemTime(new Date(2026, 11, 14, 1, 30));
    const { toggle, day } = await renderField({ today: "2026-12-13", max: "2026-12-13" });
    await click(toggle);
    expect(day(13).getAttribute("aria-current")).toBe("date");
    expect(day(14).getAttribute("aria-current")).toBeNull();
    expect(document.activeElement).toBe(day(13));
  });

  it("offers no day outside min and max and no month wholly outside them", async () => {
    const { toggle, onValue, sheet, inSheet, day, title } = await renderField({
      value: "2026-12-13",
      min: "2026-12-10",
      max: "2027-01-05",
    });
    await click(toggle);
    expect(inSheet("الشهر السابق").disabled).toBe(true);
    expect(day(9).getAttribute("aria-disabled")).toBe("true");
    expect(day(10).getAttribute("aria-disabled")).toBeNull();
    await click(day(9));
    expect(onValue).not.toHaveBeenCalled();
    expect(sheet()).not.toBeNull();
    await click(inSheet("الشهر التالي"));
    expect(title()).toBe("يناير 2027");
    expect(inSheet("الشهر التالي").disabled).toBe(true);
    expect(day(6).getAttribute("aria-disabled")).toBe("true");
  });

  it("moves the focused day with the keys of a right-to-left sheet and picks it", async () => {
    const { toggle, onValue, title } = await renderField({ value: "2026-12-13" });
    await click(toggle);
    const focused = () => document.activeElement as HTMLElement;
    await pressKey(focused(), "ArrowLeft");
    expect(focused().textContent).toBe("14");
    await pressKey(focused(), "ArrowRight");
    await pressKey(focused(), "ArrowRight");
    expect(focused().textContent).toBe("12");
    await pressKey(focused(), "ArrowDown");
    expect(focused().textContent).toBe("19");
    await pressKey(focused(), "ArrowUp");
    expect(focused().textContent).toBe("12");
    await pressKey(focused(), "PageDown");
    expect(title()).toBe("يناير 2027");
    expect(focused().textContent).toBe("12");
    await click(focused());
    expect(onValue).toHaveBeenLastCalledWith("2027-01-12");
  });

  it("goes round its own buttons with Tab", async () => {
    const { toggle, inSheet, day } = await renderField({ value: "2026-12-13" });
    await click(toggle);
    const tab = async () => pressKey(document.activeElement!, "Tab");
    await tab();
    expect(document.activeElement).toBe(inSheet("الشهر السابق"));
    await tab();
    expect(document.activeElement).toBe(inSheet("الشهر التالي"));
    await tab();
    expect(document.activeElement).toBe(day(13));
  });

  it("closes on Escape, back on its button, and on a press outside, keeping the day", async () => {
    const { input, toggle, onValue, sheet } = await renderField({ value: "2026-12-13" });
    await click(toggle);
    const escape = await pressKey(document.activeElement!, "Escape");
    expect(escape.defaultPrevented).toBe(true);
    expect(sheet()).toBeNull();
    expect(document.activeElement).toBe(toggle);

    await click(toggle);
    await act(async () => {
      document.body.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    });
    expect(sheet()).toBeNull();
    await click(toggle);
    await click(toggle);
    expect(sheet()).toBeNull();
    expect(onValue).not.toHaveBeenCalled();
    expect(input.value).toBe("2026/12/13");
  });

  it("opens from the keyboard with Alt+Down in the field", async () => {
    const { input, sheet } = await renderField({ value: "2026-12-13" });
    const plain = await pressKey(input, "ArrowDown");
    expect(plain.defaultPrevented).toBe(false);
    await act(async () => {
      input.dispatchEvent(
        new KeyboardEvent("keydown", { key: "ArrowDown", altKey: true, bubbles: true }),
      );
    });
    expect(sheet()).not.toBeNull();
  });
});
