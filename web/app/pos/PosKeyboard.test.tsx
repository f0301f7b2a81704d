// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoiceCode } from "../../domain/sales/invoiceCode";
import { AppRoot } from "../root/AppRoot";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  oneClock,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { forgetCarts } from "./cartMemory";

let rendered: Rendered | null = null;
beforeEach(() => forgetCarts());
afterEach(async () => {
  await settleBridge();
  vi.useRealTimers();
  await rendered?.unmount();
  rendered = null;
});

async function openSales() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".pos .pos-tile"));
  return container;
}

async function addProduct(test: BridgedBackend, fields: Record<string, unknown>) {
  await test.call("db", {
    action: "insertProduct",
    payload: { unit: "قطعة", qty: 50, ...fields } as never,
  });
}

/** Keys as a scanner sends them: one burst, all at once, then Enter. */
async function keys(target: EventTarget, list: string[]) {
  await act(async () => {
    for (const key of list)
      target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}
const scan = (target: EventTarget, code: string) => keys(target, [...code, "Enter"]);

/** A person's text in a field, as typing leaves it. */
async function typeText(field: HTMLInputElement, text: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  await act(async () => {
    setValue.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const cartNames = (scope: ParentNode) =>
  [...scope.querySelectorAll(".pos-ln strong:first-child")].map((name) => name.textContent);

describe("scanning on the sales screen", () => {
  it.each([
    ["ASCII digits", "622300000017", "622300000017"],
    ["Arabic-Indic digits", "622300000017", "٦٢٢٣٠٠٠٠٠٠١٧"],
    ["Extended Arabic-Indic digits", "622300000017", "۶۲۲۳۰۰۰۰۰۰۱۷"],
    ["a code stored in Arabic-Indic digits, scanned in ASCII", "٦٢٢٣٠٠٠٠٠٠١٧", "622300000017"],
  ])("adds the product for %s", async (_label, stored, scanned) => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: stored, name: "حليب", sell: 1000 });
    const container = await openSales();
    await scan(document.body, scanned);
    await waitFor(() => cartNames(container).includes("حليب"));
  });

  it("says an unknown code; a scan into the search box leaves the text typed there", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "210000010019", name: "حليب", sell: 1000 });
    const container = await openSales();
    await scan(document.body, "5550001");
    expect(toast(container)).toBe("الكود غير موجود: 5550001");

    const box = container.querySelector<HTMLInputElement>('input[aria-label="بحث عن صنف"]')!;
    box.focus();
    await typeText(box, "حل");
    await scan(box, "99999");
    expect(toast(container)).toBe("الكود غير موجود: 99999");
    expect(box.value).toBe("حل");
    await scan(box, "210000010019");
    await waitFor(() => cartNames(container).includes("حليب"));
    expect(box.value).toBe("");
  });

  it("a scan into the search box leaves the catalogue whole; a key typed by hand filters it", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "m", code: "622300000017", name: "حليب", sell: 1000 });
    await addProduct(test, { id: "b", code: "622300000024", name: "خبز", sell: 500 });
    const container = await openSales();
    const tiles = () =>
      [...container.querySelectorAll(".pos-tile-name")].map((name) => name.textContent).join("|");
    const whole = tiles();
    const seen = new Set<string>();
    const watch = new MutationObserver(() => seen.add(tiles()));
    watch.observe(container, { subtree: true, childList: true, characterData: true });
    const box = container.querySelector<HTMLInputElement>('input[aria-label="بحث عن صنف"]')!;
    box.focus();
    await scan(box, "622300000024");
    await waitFor(() => cartNames(container).includes("خبز"));
    // Longer than the catalogue's wait for a pause in the keys.
    await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
    watch.disconnect();
    expect([...seen].every((names) => names === whole)).toBe(true);
    expect(box.value).toBe("");

    await keys(box, ["ح"]);
    await waitFor(() => tiles() === "حليب");
    await waitFor(() => box.value === "ح");
  });

  it("a key typed by hand while the cashier is typing shows its results before the page's next task", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "m", code: "622300000017", name: "حليب", sell: 1000 });
    await addProduct(test, { id: "h", code: "622300000031", name: "حمص", sell: 700 });
    await addProduct(test, { id: "b", code: "622300000024", name: "خبز", sell: 500 });
    const container = await openSales();
    const tiles = () =>
      [...container.querySelectorAll(".pos-tile-name")].map((name) => name.textContent).join("|");
    const box = container.querySelector<HTMLInputElement>('input[aria-label="بحث عن صنف"]')!;
    box.focus();
    await typeText(box, "ح");
    await waitFor(() => tiles() === "حليب|حمص");
    // The letter waits in the wedge until it is known to be no scan; the tiles do not wait for it,
    // nor for a render the page would get round to later.
    box.dispatchEvent(new KeyboardEvent("keydown", { key: "ل", bubbles: true, cancelable: true }));
    expect(tiles()).toBe("حليب");
    expect(box.value).toBe("ح");
    await waitFor(() => box.value === "حل");
    expect(tiles()).toBe("حليب");
  });

  it("a scan into a number field or the customer's name adds the product and leaves the field", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p1", name: "حليب", sell: 1000 });
    await addProduct(test, { id: "b", code: "622300000017", name: "خبز", sell: 500 });
    const container = await openSales();
    await click(find(container, ".pos-tile", "حليب")!);
    await click(buttonByText(container, "الزبون والخصم والملاحظات"));
    const qty = (name: string) =>
      container.querySelector<HTMLInputElement>(`input[aria-label="كمية ${name}"]`);
    const fields: [() => HTMLInputElement, string][] = [
      [() => qty("حليب")!, "3"],
      [() => inputLabelled(container, "الخصم (ل.س)"), "500"],
      [() => inputLabelled(container, "الضريبة %"), "5"],
      [() => inputLabelled(container, "اسم الزبون"), "سامي"],
    ];
    for (const [index, [field, typed]] of fields.entries()) {
      field().focus();
      await typeText(field(), typed);
      await scan(field(), "622300000017");
      await waitFor(() => qty("خبز")?.value === String(index + 1));
      expect(field().value).toBe(typed);
    }
    expect(qty("حليب")!.value).toBe("3");
    expect(toast(container)).not.toContain("الكود غير موجود");
  });

  it("a scan into the weight prompt waits for its answer, then adds its product", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "w", code: "CH1", name: "جبنة", sell: 1000, unit: "كيلو" });
    await addProduct(test, { id: "p", code: "622300000017", name: "حليب", sell: 1000 });
    const container = await openSales();
    await click(find(container, ".pos-tile", "جبنة")!);
    const prompt = await waitFor(() =>
      document.querySelector<HTMLInputElement>(".modal-layer input"),
    );
    prompt.focus();
    await typeText(prompt, "0.5");
    await scan(prompt, "622300000017");
    expect(prompt.value).toBe("0.5");
    expect(cartNames(container)).toEqual([]);
    await click(find(document.body, ".modal-layer button", "موافق")!);
    await waitFor(() => cartNames(container).length === 2);
    expect(cartNames(container)).toEqual(["جبنة", "حليب"]);
    expect(container.querySelector<HTMLInputElement>('input[aria-label="كمية جبنة"]')!.value).toBe(
      "0.5",
    );
  });

  it("opens an amended receipt scanned on the products page at its latest revision", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p100", name: "حليب", sell: 1000 });
    const container = await openSales();
    await click(find(container, ".pos-tile", "حليب")!);
    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    const [sold] = await test.query<{ id: string; number: number }>(
      "SELECT id, number FROM invoices",
    );
    const [line] = await test.query<{ id: string }>("SELECT id FROM invoice_lines");
    await test.call("db", {
      action: "amendInvoice",
      payload: {
        id: sold.id,
        items: [{ id: line.id, product_id: "p", name: "حليب", qty: 2, price: 1000 }],
      } as never,
    });

    await click(find(container, ".nav-list button", "المنتجات")!);
    await waitFor(() => container.querySelector(".product-page"));
    await scan(window, invoiceCode(sold));
    await waitFor(() => find(document.body, ".modal-head", `تعديل ${sold.id}-2`));
    expect(toast(container)).toBe(`عُدّلت هذه الفاتورة من قبل. هذه نسختها الأخيرة: ${sold.id}-2`);

    // While the editor is open a scanned product goes into it, not into the cart.
    await scan(document.body, "p100");
    await waitFor(() => toast(container) === "تمت إضافة حليب");
    expect(find(document.body, ".amend-line", "3")).not.toBeNull();
    expect(cartNames(container)).toEqual([]);
  });
});

describe("keys of the sales screen", () => {
  it("F6, PageUp and PageDown walk the invoices; F1 lists the keys; F9 pays", async () => {
    const test = await bridgedShop();
    oneClock(test);
    await addProduct(test, { id: "p", code: "p1", name: "حليب", sell: 1000 });
    const container = await openSales();
    await keys(document.body, ["F6"]);
    expect(toast(container)).toBe("لا توجد فواتير بعد");

    for (let sale = 0; sale < 2; sale += 1) {
      await click(find(container, ".pos-tile", "حليب")!);
      const before = toast(container);
      await keys(document.body, ["F9"]);
      await waitFor(
        () => toast(container).startsWith("تم حفظ الفاتورة") && toast(container) !== before,
      );
    }
    const ids = (
      await test.query<{ id: string }>("SELECT id FROM invoices ORDER BY number DESC")
    ).map((invoice) => invoice.id);
    await waitFor(() => find(container, ".pos-foot", "فواتير اليوم: 2"));

    const shown = () => document.querySelector(".modal-head strong")?.textContent;
    await keys(document.body, ["F6"]);
    await waitFor(() => shown() === `فاتورة ${ids[0]}`);
    await keys(document.body, ["PageUp"]);
    await waitFor(() => shown() === `فاتورة ${ids[1]}`);
    await keys(document.body, ["F6"]);
    expect(shown()).toBe(`فاتورة ${ids[1]}`);
    expect(find(document.body, ".browse-note", "للفواتير الأقدم")).not.toBeNull();
    await keys(document.body, ["PageDown"]);
    await waitFor(() => shown() === `فاتورة ${ids[0]}`);
    await keys(document.body, ["F1"]);
    expect(document.querySelectorAll(".modal-layer")).toHaveLength(1);
    await keys(document.body, ["Escape"]);
    await waitFor(() => !document.querySelector(".modal-layer"));

    await keys(document.body, ["F1"]);
    await waitFor(() => find(document.body, ".modal-head", "اختصارات لوحة المفاتيح"));
    await keys(document.body, ["Escape"]);
    await keys(document.body, ["F9"]);
    expect(toast(container)).not.toBe("السلة فارغة");
  });

  it("the footer's previous-invoice button does what F6 does", async () => {
    const test = await bridgedShop();
    // The day's count reads the sale back from the backend, whose clock must be the page's.
    oneClock(test);
    await addProduct(test, { id: "p", code: "p1", name: "حليب", sell: 1000 });
    const container = await openSales();
    const previous = () => find(container, ".pos-foot button", "الفاتورة السابقة")!;
    await click(previous());
    expect(toast(container)).toBe("لا توجد فواتير بعد");

    await click(find(container, ".pos-tile", "حليب")!);
    await keys(document.body, ["F9"]);
    await waitFor(() => find(container, ".pos-foot", "فواتير اليوم: 1"));
    const [newest] = await test.query<{ id: string }>(
      "SELECT id FROM invoices ORDER BY number DESC LIMIT 1",
    );
    await click(previous());
    await waitFor(
      () => document.querySelector(".modal-head strong")?.textContent === `فاتورة ${newest!.id}`,
    );
  });

  it("after the clock is set back, F4 prints the sale just made, F6 opens on it, after a reload too", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p1", name: "حليب", sell: 1000 });
    test.editAnswers((op, _payload, result) =>
      op === "print.invoice" ? { ok: true, data: { printed: true } } : result,
    );
    // One clock for the page and its backend, as in the program.
    const right = Date.now();
    vi.useFakeTimers({ toFake: ["Date"], shouldAdvanceTime: true });
    oneClock(test);
    vi.setSystemTime(right + 365 * 24 * 3_600_000);

    let container = await openSales();
    const sell = async () => {
      const before = toast(container);
      await click(find(container, ".pos-tile", "حليب")!);
      await keys(document.body, ["F9"]);
      await waitFor(
        () => toast(container).startsWith("تم حفظ الفاتورة") && toast(container) !== before,
      );
    };
    for (let sale = 0; sale < 3; sale += 1) await sell();
    vi.setSystemTime(right);
    await sell();
    const [made] = await test.query<{ id: string }>(
      "SELECT id FROM invoices ORDER BY number DESC LIMIT 1",
    );
    expect(toast(container)).toBe(`تم حفظ الفاتورة ${made!.id}`);

    const printed = () =>
      test.sent
        .filter((call) => call.op === "print.invoice")
        .map((call) => (call.payload as { invoice_id: string }).invoice_id);
    const shown = () => document.querySelector(".modal-head strong")?.textContent;
    const lastInvoiceKeys = async (printKey: string, count: number) => {
      await keys(document.body, [printKey]);
      await waitFor(() => printed().length === count);
      expect(printed().at(-1)).toBe(made!.id);
      await keys(document.body, ["F6"]);
      await waitFor(() => shown() === `فاتورة ${made!.id}`);
      await keys(document.body, ["Escape"]);
      await waitFor(() => !document.querySelector(".modal-layer"));
    };
    // Once the sale's own reload came back.
    await settleBridge();
    await lastInvoiceKeys("F4", 1);

    const page = (await test.call("db", {
      action: "listInvoices",
      payload: { limit: 200, today: true },
    })) as { invoices: { id: string }[]; total: number };
    expect(page.invoices.map((invoice) => invoice.id)).toEqual([made!.id]);
    expect(page.total).toBe(4);
    // The invoices page still lists the ones dated ahead, by their date.
    const listed = (await test.call("db", {
      action: "listInvoices",
      payload: { limit: 200 },
    })) as { invoices: { id: string }[] };
    expect(listed.invoices.map((invoice) => invoice.id).slice(3)).toEqual([made!.id]);
    expect(listed.invoices).toHaveLength(4);

    await rendered?.unmount();
    container = await openSales();
    await lastInvoiceKeys("F4", 2);
    await act(async () => {
      document.body.dispatchEvent(
        new KeyboardEvent("keydown", { key: "p", ctrlKey: true, bubbles: true, cancelable: true }),
      );
    });
    await waitFor(() => printed().length === 3);
    expect(printed().at(-1)).toBe(made!.id);
  });
});
