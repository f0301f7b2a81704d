// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import {
  bridgedShop,
  find,
  settleBridge,
  waitFor,
  type BridgedBackend,
} from "../testing/desktopBackend";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { PRINTER_TEXTS, PrinterSettingsPanel } from "./PrinterSettingsPanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

const PRINTERS = [
  { name: "kitchen_raw", display_name: "kitchen_raw", is_default: false },
  { name: "front_raw", display_name: "Front desk", is_default: true },
];

async function openPanel(test: BridgedBackend) {
  const toasts: Array<[string, string | undefined]> = [];
  rendered = await renderInDom(
    <PrinterSettingsPanel notify={(text, type) => toasts.push([text, type])} />,
  );
  const scope = rendered.container;
  await waitFor(() => scope.querySelector("select"));
  return {
    scope,
    toasts,
    count: (op: string) => test.sent.filter((call) => call.op === op).length,
  };
}

async function choose(select: HTMLSelectElement, value: string) {
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

/** The label whose text starts with the words ("الطابعة" is not "نوع الطابعة"). */
const labelled = (scope: ParentNode, words: string) =>
  [...scope.querySelectorAll("label")].find((label) => label.textContent?.startsWith(words)) ??
  null;

const selectLabelled = (scope: ParentNode, words: string) =>
  labelled(scope, words)!.querySelector("select") as HTMLSelectElement;

const storedPrinter = async (test: BridgedBackend) => test.call("print.getConfig", {});

describe("the printer settings panel", () => {
  it("lists the print service's printers with the default marked, and stores the chosen name", async () => {
    const test = await bridgedShop();
    test.editAnswers((op, _payload, result) =>
      op === "print.listPrinters" ? { ok: true, data: PRINTERS } : result,
    );
    const { scope } = await openPanel(test);
    await choose(selectLabelled(scope, "نوع الطابعة"), "driver");
    const printer = await waitFor(() => labelled(scope, "الطابعة"));
    const options = [...printer.querySelectorAll("option")].map((option) => option.textContent);
    expect(options).toEqual(["اختر…", "kitchen_raw", "Front desk (الافتراضية)"]);
    await choose(printer.querySelector("select")!, "front_raw");
    await settleBridge();
    expect(await storedPrinter(test)).toMatchObject({ mode: "driver", device_name: "front_raw" });
    expect(find(scope, "p", "لا توجد طابعات")).toBeNull();
  });

  it("replaces the shown configuration with the saved one and clears the preview", async () => {
    const test = await bridgedShop();
    test.editAnswers((op, _payload, result) =>
      op === "print.preview"
        ? { ok: true, data: { png_base64: "iVBORw0K", width: 8, height: 8 } }
        : result,
    );
    const { scope } = await openPanel(test);
    await choose(selectLabelled(scope, "نوع الطابعة"), "network");
    const address = await waitFor(() => labelled(scope, "عنوان IP")?.querySelector("input"));
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      address.focus();
      setValue.call(address, "  192.168.1.50  ");
      address.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      address.focus();
      address.blur();
    });
    await waitFor(() => address.value === "192.168.1.50");
    expect((labelled(scope, "المنفذ")!.querySelector("input") as HTMLInputElement).value).toBe(
      "9100",
    );

    await click(buttonByText(scope, "معاينة الفاتورة"));
    await waitFor(() => scope.querySelector("img[alt='معاينة الفاتورة كما ستُطبع']"));
    await choose(selectLabelled(scope, "عرض الورق"), "58");
    await waitFor(() => scope.querySelector("img") === null);
    expect(await storedPrinter(test)).toMatchObject({
      mode: "network",
      host: "192.168.1.50",
      paper: 58,
    });

    // Back to driver mode and again to network: the stored address comes back.
    await choose(selectLabelled(scope, "نوع الطابعة"), "driver");
    await waitFor(() => labelled(scope, "عنوان IP") === null);
    await choose(selectLabelled(scope, "نوع الطابعة"), "network");
    const again = await waitFor(() => labelled(scope, "عنوان IP")?.querySelector("input"));
    expect(again.value).toBe("192.168.1.50");
  });

  it("shows each failure's message as an error", async () => {
    const test = await bridgedShop();
    test.editAnswers((op, _payload, result) => {
      if (op === "print.listPrinters")
        return { ok: false, code: "INTERNAL", message: "خدمة الطباعة لا تجيب" };
      if (op === "print.setConfig") return { ok: false, code: "INTERNAL", message: "القرص ممتلئ" };
      return result;
    });
    const { scope, toasts } = await openPanel(test);
    await waitFor(() => toasts.length === 1);
    await choose(selectLabelled(scope, "نوع الطابعة"), "driver");
    await waitFor(() => toasts.length === 2);
    expect(toasts).toEqual([
      ["خدمة الطباعة لا تجيب", "err"],
      ["القرص ممتلئ", "err"],
    ]);
  });

  it("offers no printing after every sale without a printer, and says none is chosen on a test print", async () => {
    const test = await bridgedShop();
    const { scope, toasts, count } = await openPanel(test);
    const autoPrint = () =>
      labelled(scope, " اطبع الفاتورة تلقائيًا")?.querySelector("input") ?? null;
    expect(autoPrint()).toBeNull();
    await click(buttonByText(scope, "طباعة تجريبية"));
    expect(toasts).toEqual([[PRINTER_TEXTS.noneChosen, "err"]]);
    expect(count("print.test")).toBe(0);

    await choose(selectLabelled(scope, "نوع الطابعة"), "network");
    await waitFor(() => autoPrint());
    await choose(selectLabelled(scope, "نوع الطابعة"), "none");
    await waitFor(() => autoPrint() === null);
  });

  it("refuses a test print in driver mode with no printer chosen in the operation's words", async () => {
    const test = await bridgedShop();
    test.editAnswers((op, _payload, result) =>
      op === "print.listPrinters" ? { ok: true, data: [] } : result,
    );
    const { scope, toasts } = await openPanel(test);
    await choose(selectLabelled(scope, "نوع الطابعة"), "driver");
    await waitFor(() => find(scope, "p", PRINTER_TEXTS.noPrinters));
    await click(buttonByText(scope, "طباعة تجريبية"));
    await waitFor(() => toasts.length === 1);
    expect(toasts).toEqual([["اختر الطابعة من الإعدادات", "err"]]);
  });

  it("reads the printers again whenever the page becomes visible", async () => {
    const test = await bridgedShop();
    const { count } = await openPanel(test);
    await waitFor(() => count("print.listPrinters") === 1);
    await act(async () => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor(() => count("print.listPrinters") === 2);
  });
});
