// @vitest-environment happy-dom
// A line's quantity typed into the real sales screen key by key: the line stays at every key,
// a text that is no quantity yet keeps the sale waiting, and only a finished 0 removes the line.
import { act } from "react";
import { describe, expect, it } from "vitest";
import { type BridgedBackend, bridgedShop, find, waitFor } from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click, pressKey, typeInto } from "../ui/testing/renderInDom";

const screen = useSalesScreen();

async function addProducts(test: BridgedBackend) {
  for (const fields of [
    { id: "k", code: "k", name: "جبنة", sell: 1000, unit: "كيلو" },
    { id: "p", code: "p", name: "حليب", sell: 500, unit: "قطعة" },
  ])
    await test.call("db", { action: "insertProduct", payload: { qty: 50, ...fields } as never });
}

const field = (scope: ParentNode, name: string) =>
  scope.querySelector<HTMLInputElement>(`input[aria-label="كمية ${name}"]`);
const lineTotals = (scope: ParentNode) =>
  [...scope.querySelectorAll(".pos-ln-total")].map((total) => total.textContent);
const payButton = (scope: ParentNode) =>
  find<HTMLButtonElement>(scope, ".pos-pay button", "دفع نقدي")!;
const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";

/** The cheese by the kilo (the weight prompt answered 1), then the milk as one piece. */
async function openWithBothLines(test: BridgedBackend) {
  await addProducts(test);
  const container = await screen.open();
  await click(find(container, ".pos-tile", "جبنة")!);
  await waitFor(() => find(document.body, ".modal-layer", "أدخل الوزن بالكيلو: جبنة"));
  await click(buttonByText(document.querySelector(".modal-layer")!, "موافق"));
  await waitFor(() => field(container, "جبنة"));
  await click(find(container, ".pos-tile", "حليب")!);
  await waitFor(() => container.querySelectorAll(".pos-ln").length === 2);
  return container;
}

/** Focuses the field, then gives it each text in turn, as the keys of a keyboard leave it. */
async function typeSteps(
  input: HTMLInputElement,
  texts: string[],
  atEachKey: (text: string) => void,
) {
  await act(async () => input.focus());
  for (const text of texts) {
    await typeInto(input, text);
    atEachKey(text);
  }
}

const leave = (input: HTMLInputElement) => act(async () => input.blur());

describe("a quantity typed key by key into a cart line", () => {
  it.each<[string, string, string[], string]>([
    ["a weight over the one selected", "جبنة", ["0", "0.", "0.3", "0.35"], "350 ل.س"],
    ["a weight in Arabic-Indic digits", "جبنة", ["٠", "٠٫", "٠٫٧", "٠٫٧٥"], "750 ل.س"],
    ["a weight emptied with Backspace first", "جبنة", ["", "2"], "2,000 ل.س"],
    ["a weight with a decimal comma", "جبنة", ["1", "1,", "1,5"], "1,500 ل.س"],
    ["a count emptied first", "حليب", ["", "1", "12"], "6,000 ل.س"],
    ["a count typed over the one selected", "حليب", ["0", "3"], "1,500 ل.س"],
  ])(
    "%s: the line stays at every key and holds the typed quantity",
    async (_l, name, texts, total) => {
      const test = await bridgedShop();
      const container = await openWithBothLines(test);
      const input = field(container, name)!;
      await typeSteps(input, texts, (text) => {
        expect(container.querySelectorAll(".pos-ln")).toHaveLength(2);
        expect(field(container, name)!.value).toBe(text);
      });
      await leave(input);
      expect(field(container, name)!.value).toBe(texts[texts.length - 1]);
      expect(lineTotals(container)).toContain(total);
    },
  );

  it("keeps the sale waiting, with a word, while the text is no quantity, then sells the typed weight", async () => {
    const test = await bridgedShop();
    const container = await openWithBothLines(test);
    const input = field(container, "جبنة")!;
    const waiting = "أكمل كتابة كمية جبنة قبل الدفع";
    await typeSteps(input, ["0", "0."], () => {
      expect(payButton(container).disabled).toBe(true);
      expect(find(container, ".pos-work-note", waiting)).not.toBeNull();
    });
    await pressKey(input, "F9");
    expect(toast(container)).toBe(waiting);
    expect(await test.query("SELECT id FROM invoices")).toEqual([]);

    await typeSteps(input, ["0.3", "0.35"], () =>
      expect(payButton(container).disabled).toBe(false),
    );
    expect(find(container, ".pos-work-note", waiting)).toBeNull();
    await pressKey(input, "F9");
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    const lines = await test.query<{ name: string; qty_milli: number }>(
      "SELECT name, qty_milli FROM invoice_lines ORDER BY position",
    );
    expect(lines).toEqual([
      { name: "جبنة", qty_milli: 350 },
      { name: "حليب", qty_milli: 1_000 },
    ]);
  });

  it.each<[string, string, (input: HTMLInputElement) => Promise<unknown>]>([
    ["a weight left at 0", "جبنة", leave],
    ["a weight finished with Enter at 0", "جبنة", (input) => pressKey(input, "Enter")],
    ["a count left at 0", "حليب", leave],
    ["a count finished with Enter at 0", "حليب", (input) => pressKey(input, "Enter")],
  ])("%s removes the line", async (_label, name, finish) => {
    const test = await bridgedShop();
    const container = await openWithBothLines(test);
    const input = field(container, name)!;
    await typeSteps(input, ["", "0"], () => undefined);
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(2);
    await finish(input);
    expect(field(container, name)).toBeNull();
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(1);
    expect(payButton(container).disabled).toBe(false);
  });

  it("shows the line's quantity again when the field is left empty", async () => {
    const test = await bridgedShop();
    const container = await openWithBothLines(test);
    const input = field(container, "حليب")!;
    await typeSteps(input, ["", "4", ""], () => undefined);
    expect(payButton(container).disabled).toBe(true);
    await leave(input);
    expect(field(container, "حليب")!.value).toBe("4");
    expect(lineTotals(container)).toContain("2,000 ل.س");
    expect(payButton(container).disabled).toBe(false);
  });
});
