// @vitest-environment happy-dom
import { act, useRef, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ChoiceChips } from "./ChoiceChips";
import { DialogHost } from "./dialogs/DialogHost";
import { confirmAction, promptText } from "./dialogs/dialogQueue";
import { useFocusHome } from "./dialogFocus";
import { Modal } from "./Modal";
import { Toast } from "./Toast";
import { buttonByText, click, pressKey, renderInDom, type Rendered } from "./testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

const active = () => document.activeElement as HTMLElement;
const layer = () => {
  const layers = document.querySelectorAll<HTMLElement>(".modal-layer");
  return layers[layers.length - 1];
};
async function tab(shift = false) {
  const event = new KeyboardEvent("keydown", {
    key: "Tab",
    shiftKey: shift,
    bubbles: true,
    cancelable: true,
  });
  await act(async () => void active().dispatchEvent(event));
}

/** A page with a search box and a button behind a dialog with two fields and a button. */
function Page({ home }: { home: boolean }) {
  const [open, setOpen] = useState(false);
  const page = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  useFocusHome(page, () => (home ? search.current?.focus() : undefined));
  return (
    <div ref={page}>
      <input ref={search} aria-label="بحث" />
      <button type="button" onClick={() => setOpen(true)}>
        افتح
      </button>
      <Toast toast={{ text: "تم", type: "ok", id: 1 }} />
      {open && (
        <Modal title="نافذة" onClose={() => setOpen(false)}>
          <input aria-label="الأول" />
          <input aria-label="الثاني" />
          <button type="button" onClick={() => void promptText("الكمية", "1")}>
            اسأل
          </button>
        </Modal>
      )}
    </div>
  );
}

async function openPage(home: boolean) {
  rendered = await renderInDom(
    <>
      <Page home={home} />
      <DialogHost />
    </>,
  );
  const opener = buttonByText(document.body, "افتح");
  opener.focus();
  await click(opener);
  return opener;
}

describe("a dialog holds the focus", () => {
  it("takes the focus into its first field and makes the page behind inert, but not the live regions", async () => {
    await openPage(true);
    expect(active().getAttribute("aria-label")).toBe("الأول");
    const search = document.querySelector<HTMLInputElement>('input[aria-label="بحث"]')!;
    expect(search.closest("[inert]")).not.toBeNull();
    expect(buttonByText(document.body, "افتح").closest("[inert]")).not.toBeNull();
    expect(layer().closest("[inert]")).toBeNull();
    for (const role of ["status", "alert"])
      expect(document.querySelector(`[role=${role}]`)!.closest("[inert]")).toBeNull();
  });

  it("goes round inside it with Tab and Shift+Tab", async () => {
    await openPage(true);
    const close = layer().querySelector<HTMLButtonElement>('button[aria-label="إغلاق"]')!;
    const ask = buttonByText(layer(), "اسأل");
    ask.focus();
    await tab();
    expect(active()).toBe(close);
    await tab(true);
    expect(active()).toBe(ask);
  });

  it.each([
    ["home", true, () => document.querySelector('input[aria-label="بحث"]')],
    ["the control that opened it", false, () => buttonByText(document.body, "افتح")],
  ])("gives the focus back on Escape to %s", async (_where, home, expected) => {
    await openPage(home);
    await pressKey(active(), "Escape");
    expect(document.querySelector(".modal-layer")).toBeNull();
    expect(active()).toBe(expected());
    expect(document.querySelector("[inert]")).toBeNull();
  });

  it("hands the focus back into the dialog below when a prompt over it closes", async () => {
    await openPage(true);
    const ask = buttonByText(layer(), "اسأل");
    ask.focus();
    await click(ask);
    expect(layer().querySelector(".ask-panel")).not.toBeNull();
    expect(ask.closest("[inert]")).not.toBeNull();
    await pressKey(active(), "Escape");
    expect(active()).toBe(ask);
    expect(ask.closest("[inert]")).toBeNull();
  });

  it("rests on the safe answer of a confirmation", async () => {
    rendered = await renderInDom(<DialogHost />);
    await act(async () => void confirmAction("متأكد؟", { confirm: "احذف", danger: true }));
    expect(active().textContent).toBe("تراجع");
    await pressKey(active(), "Escape");
  });
});

describe("a radio group of chips", () => {
  function Chips() {
    const [value, setValue] = useState("b");
    return (
      <div dir="rtl">
        <ChoiceChips
          label="النوع"
          value={value}
          options={[
            ["a", "أ"],
            ["b", "ب"],
            ["c", "ج"],
          ]}
          onChange={setValue}
        />
      </div>
    );
  }
  const radios = () => [...document.querySelectorAll<HTMLButtonElement>("[role=radio]")];
  const checked = () => radios().find((radio) => radio.getAttribute("aria-checked") === "true");

  it("is one Tab stop, and the arrows choose and move the focus through it", async () => {
    rendered = await renderInDom(<Chips />);
    expect(radios().map((radio) => radio.tabIndex)).toEqual([-1, 0, -1]);
    radios()[1].focus();
    for (const [key, text] of [
      ["ArrowDown", "ج"],
      ["ArrowDown", "أ"],
      ["ArrowUp", "ج"],
      ["Home", "أ"],
      ["End", "ج"],
    ]) {
      await pressKey(active(), key);
      expect(checked()!.textContent).toBe(text);
      expect(active()).toBe(checked());
      expect(checked()!.tabIndex).toBe(0);
    }
  });
});
