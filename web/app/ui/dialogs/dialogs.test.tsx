// @vitest-environment happy-dom
import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { Modal } from "../Modal";
import {
  buttonByText,
  click,
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../testing/renderInDom";
import { DialogHost } from "./DialogHost";
import { confirmAction, currentDialogs, pickOptions, promptText } from "./dialogQueue";

let rendered: Rendered | null = null;
afterEach(async () => {
  // Leave no request behind for the next test.
  while (currentDialogs().length > 0 && document.querySelector(".modal-layer")) {
    await pressKey(document.body, "Escape");
  }
  await rendered?.unmount();
  rendered = null;
});

async function mountHost(ui = <DialogHost />) {
  rendered = await renderInDom(ui);
  return rendered.container;
}

/** Opens a dialog inside act so the host renders it, and hands back the pending answer. */
async function open<T>(makePromise: () => Promise<T>): Promise<{ answer: Promise<T> }> {
  let answer!: Promise<T>;
  await act(async () => {
    answer = makePromise();
  });
  return { answer };
}

function layer(): HTMLElement {
  const layers = document.querySelectorAll<HTMLElement>(".modal-layer");
  return layers[layers.length - 1];
}

function field(): HTMLInputElement {
  return layer().querySelector("input")!;
}

async function submit() {
  await act(async () => {
    layer().querySelector("form")!.requestSubmit();
  });
}

describe("promptText", () => {
  it("answers the default text untouched, with its text selected and focused", async () => {
    await mountHost();
    const { answer } = await open(() => promptText("الكمية", "1", "numeric"));
    expect(document.activeElement).toBe(field());
    expect(field().selectionStart).toBe(0);
    expect(field().selectionEnd).toBe(1);
    expect(field().inputMode).toBe("numeric");
    await click(buttonByText(layer(), "موافق"));
    await expect(answer).resolves.toBe("1");
  });

  it("answers typed text untrimmed, and an empty text rather than null", async () => {
    await mountHost();
    const { answer: typed } = await open(() => promptText("الاسم"));
    await typeInto(field(), "  شاي ");
    await submit();
    await expect(typed).resolves.toBe("  شاي ");

    const { answer: cleared } = await open(() => promptText("الاسم", "قديم"));
    await typeInto(field(), "");
    await submit();
    await expect(cleared).resolves.toBe("");
  });

  it.each([
    ["the cancel button", () => click(buttonByText(layer(), "إلغاء"))],
    ["Escape", () => pressKey(field(), "Escape")],
  ])("answers null on %s", async (_name, cancel) => {
    await mountHost();
    const { answer } = await open(() => promptText("سبب الإلغاء", "x"));
    await cancel();
    await expect(answer).resolves.toBeNull();
    expect(document.querySelector(".modal-layer")).toBeNull();
  });

  it("shows the first line as the title and the rest as details", async () => {
    await mountHost();
    await open(() => promptText("العنوان\nسطر أول\nسطر ثان"));
    expect(layer().querySelector("#ask-title")!.textContent).toBe("العنوان");
    expect(layer().getAttribute("aria-labelledby")).toBe("ask-title");
    expect(layer().querySelector(".ask-details")!.textContent).toBe("سطر أول\nسطر ثان");
  });
});

describe("confirmAction", () => {
  it("focuses the safe answer and styles a dangerous confirm", async () => {
    await mountHost();
    await open(() => confirmAction("حذف؟", { confirm: "احذف", danger: true }));
    expect(layer().getAttribute("role")).toBe("alertdialog");
    expect(document.activeElement).toBe(buttonByText(layer(), "تراجع"));
    expect(buttonByText(layer(), "احذف").className).toBe("danger-button");
  });

  it.each<[string, boolean, () => Promise<unknown>]>([
    ["the confirm button", true, () => click(buttonByText(layer(), "موافق"))],
    ["the back button", false, () => click(buttonByText(layer(), "تراجع"))],
    ["Escape", false, () => pressKey(document.activeElement!, "Escape")],
  ])("answers %s with %s", async (_name, expected, respond) => {
    await mountHost();
    const { answer } = await open(() => confirmAction("متأكد؟"));
    await respond();
    await expect(answer).resolves.toBe(expected);
  });

  it("shows a second request only after the first is answered, each with its own answer", async () => {
    await mountHost();
    const { answer: first } = await open(() => confirmAction("الأول"));
    const { answer: second } = await open(() => confirmAction("الثاني"));
    expect(document.querySelectorAll(".modal-layer")).toHaveLength(1);
    expect(layer().textContent).toContain("الأول");
    await click(buttonByText(layer(), "موافق"));
    expect(layer().textContent).toContain("الثاني");
    await click(buttonByText(layer(), "تراجع"));
    await expect(first).resolves.toBe(true);
    await expect(second).resolves.toBe(false);
  });

  it("waits for a host when asked before one is mounted", async () => {
    const answer = confirmAction("قبل التحميل");
    await mountHost();
    expect(layer().textContent).toContain("قبل التحميل");
    await click(buttonByText(layer(), "موافق"));
    await expect(answer).resolves.toBe(true);
  });
});

describe("pickOptions", () => {
  const options = [
    { label: "جبنة", hint: "+500" },
    { label: "زعتر" },
    { label: "حار", hint: "+0" },
  ];

  it("answers the chosen indices in ascending order", async () => {
    await mountHost();
    const { answer } = await open(() =>
      pickOptions("إضافات", options, { confirm: "أضف للطلب", none: "بدون إضافات" }),
    );
    const buttons = layer().querySelectorAll(".pick-options button");
    expect(document.activeElement).toBe(buttons[0]);
    await click(buttons[2]);
    await click(buttons[0]);
    await click(buttons[1]);
    await click(buttons[1]);
    expect(buttons[0].getAttribute("aria-pressed")).toBe("true");
    expect(buttons[1].className).not.toContain("on");
    await click(buttonByText(layer(), "أضف للطلب"));
    await expect(answer).resolves.toEqual([0, 2]);
  });

  it("offers the none label and answers an empty list when nothing is chosen", async () => {
    await mountHost();
    const { answer } = await open(() =>
      pickOptions("إضافات", options, { confirm: "أضف للطلب", none: "بدون إضافات" }),
    );
    await click(buttonByText(layer(), "بدون إضافات"));
    await expect(answer).resolves.toEqual([]);
  });

  it("answers null on cancel and on Escape", async () => {
    await mountHost();
    const { answer: cancelled } = await open(() => pickOptions("إضافات", options));
    await click(buttonByText(layer(), "إلغاء"));
    await expect(cancelled).resolves.toBeNull();
    const { answer: escaped } = await open(() => pickOptions("إضافات", options));
    await pressKey(document.activeElement!, "Escape");
    await expect(escaped).resolves.toBeNull();
  });
});

describe("Escape and stacked layers", () => {
  function ModalScreen() {
    const [outer, setOuter] = useState(true);
    const [inner, setInner] = useState(true);
    return (
      <>
        {outer && (
          <Modal title="الخارجي" onClose={() => setOuter(false)}>
            <button type="button">داخل الخارجي</button>
            {inner && (
              <Modal title="الداخلي" onClose={() => setInner(false)}>
                <button type="button">داخل الداخلي</button>
              </Modal>
            )}
          </Modal>
        )}
        <DialogHost />
      </>
    );
  }

  const titles = () =>
    [...document.querySelectorAll(".modal-head strong")].map((title) => title.textContent);

  it("closes only the topmost modal on each Escape, wherever the focus is", async () => {
    await mountHost(<ModalScreen />);
    expect(titles()).toEqual(["الخارجي", "الداخلي"]);
    await pressKey(window, "Escape");
    expect(titles()).toEqual(["الخارجي"]);
    await pressKey(buttonByText(document, "داخل الخارجي"), "Escape");
    expect(titles()).toEqual([]);
  });

  it("answers a prompt above a modal first and leaves the modal open", async () => {
    await mountHost(<ModalScreen />);
    await pressKey(window, "Escape");
    const { answer } = await open(() => promptText("ملاحظة"));
    await pressKey(field(), "Escape");
    await expect(answer).resolves.toBeNull();
    expect(titles()).toEqual(["الخارجي"]);
    await pressKey(document.body, "Escape");
    expect(titles()).toEqual([]);
  });

  it("keeps an Escape answered by a dialog from reaching the window", async () => {
    await mountHost();
    const seen: string[] = [];
    const listener = (event: KeyboardEvent) => seen.push(event.key);
    window.addEventListener("keydown", listener);
    try {
      const { answer } = await open(() => promptText("سؤال"));
      await pressKey(field(), "Escape");
      await expect(answer).resolves.toBeNull();
      await pressKey(document.body, "a");
      expect(seen).toEqual(["a"]);
    } finally {
      window.removeEventListener("keydown", listener);
    }
  });

  it("closes a modal from its close button", async () => {
    await mountHost(<ModalScreen />);
    const closeButtons = document.querySelectorAll<HTMLButtonElement>(
      '.modal-head button[aria-label="إغلاق"]',
    );
    await click(closeButtons[1]);
    expect(titles()).toEqual(["الخارجي"]);
  });
});
