// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { OpResult } from "../../backend/envelope";
import { forgetCarts } from "../pos/cartMemory";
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
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
  SCANNED_BARCODE,
} from "../ui/testing/renderInDom";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";

let rendered: Rendered | null = null;
beforeEach(() => forgetCarts());
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function addProduct(test: BridgedBackend, fields: Record<string, unknown>) {
  await test.call("db", {
    action: "insertProduct",
    payload: { unit: "قطعة", qty: 50, ...fields } as never,
  });
}

async function openApp() {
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

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const layer = () => document.querySelector<HTMLElement>(".modal-layer:last-of-type")!;

/** Sells the tiles clicked on the sales screen, as a cashier does. */
async function sell(container: HTMLElement, tiles: string[], method = "دفع نقدي") {
  for (const name of tiles) await click(find(container, ".pos-tile", name)!);
  await waitFor(() => container.querySelector(".pos-ln"));
  const before = toast(container);
  await click(find(container.querySelector(".pos-pay")!, "button", method)!);
  await waitFor(
    () => toast(container).startsWith("تم حفظ الفاتورة") && toast(container) !== before,
  );
}

/** Opens the page and waits for its own list, which may be newer than the shared invoices. */
async function openInvoicesPage(test: BridgedBackend, container: HTMLElement) {
  await click(find(container, ".nav-list button", "الفواتير")!);
  await waitFor(() =>
    test.sent.some((call) => (call.payload as { action?: string }).action === "listInvoices"),
  );
  await settleBridge();
  await waitFor(() => container.querySelector(".invoices-page .invoice-row"));
}

async function answerPrompt(title: string, text: string) {
  await waitFor(() => find(document.body, ".ask-panel", title));
  await typeInto(document.querySelector<HTMLInputElement>(".ask-panel input")!, text);
  await click(buttonByText(document.querySelector(".ask-panel")!, "موافق"));
}

async function confirmWith(label: string) {
  await waitFor(() => document.querySelector(".confirm-panel"));
  await click(buttonByText(document.querySelector(".confirm-panel")!, label));
}

const row = (container: HTMLElement, id: string) => find(container, ".invoice-row", id)!;
const rowButton = (container: HTMLElement, id: string, label: string) =>
  buttonByText(row(container, id), label);

async function invoiceIds(test: BridgedBackend) {
  return (await test.query<{ id: string }>("SELECT id FROM invoices ORDER BY number")).map(
    (invoice) => invoice.id,
  );
}

describe("returns from the invoice viewer", () => {
  it("returns what is left when more is asked, and says the refund to give back", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "شاي", sell: 3000 });
    const container = await openApp();
    await sell(container, ["شاي", "شاي", "شاي"]);
    const [id] = await invoiceIds(test);
    const [line] = await test.query<{ id: string }>("SELECT id FROM invoice_lines");
    await test.call("db", {
      action: "returnLine",
      payload: { invoice_id: id, line_id: line.id, qty: 1, reason: "تالف" } as never,
    });

    await openInvoicesPage(test, container);
    await click(rowButton(container, id, "عرض"));
    await waitFor(() => find(layer(), ".invoice-line", "شاي"));
    await click(buttonByText(layer(), "ترجيع"));
    await answerPrompt("كمية الترجيع من شاي", "5");
    await answerPrompt("سبب الترجيع (مطلوب)", "غيّر رأيه");
    await waitFor(() => toast(container).startsWith("تم الترجيع"));

    expect(toast(container)).toBe("تم الترجيع وتعديل المبيعات والمخزون. أرجع 6,000 ل.س للزبون");
    const [stored] = await test.query<{ returned_qty_milli: number }>(
      "SELECT returned_qty_milli FROM invoice_lines",
    );
    expect(stored.returned_qty_milli).toBe(3000);
    // The viewer shows the fully returned line with quantity 0 and price 0, and no return button.
    const shown = find(layer(), ".invoice-line", "شاي")!;
    await waitFor(() => shown.textContent?.includes("0 ل.س"));
    expect(shown.textContent).toContain("0 قطعة");
    expect(shown.querySelector("button")).toBeNull();
  });

  it("tells the cashier to collect when a lapsed offer makes the refund negative", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "علبة حليب", sell: 100 });
    await test.call("db", {
      action: "addOffer",
      payload: {
        kind: "quantity",
        name: "ثلاث علب بـ 150",
        rule: { product_id: "p", buy: 3, pay: 150 },
      } as never,
    });
    const container = await openApp();
    await sell(container, ["علبة حليب", "علبة حليب", "علبة حليب"]);
    const [id] = await invoiceIds(test);

    await openInvoicesPage(test, container);
    await click(rowButton(container, id, "عرض"));
    await click(await waitFor(() => find(layer(), ".invoice-line button", "ترجيع")));
    await answerPrompt("كمية الترجيع من علبة حليب", "1");
    await answerPrompt("سبب الترجيع (مطلوب)", "مكسورة");
    await waitFor(() => toast(container).startsWith("تم الترجيع"));
    expect(toast(container)).toBe("تم الترجيع وتعديل المبيعات والمخزون. اقبض 50 ل.س من الزبون");
    const [stored] = await test.query<{ total_minor: number }>("SELECT total_minor FROM invoices");
    expect(stored.total_minor).toBe(20000);
  });
});

describe("a return seen on its invoice", () => {
  const refundOf = (scope: ParentNode) => {
    const terms = [...scope.querySelectorAll(".info-list dt")];
    const term = terms.find((dt) => dt.textContent === "أُرجع للزبون");
    return term?.nextElementSibling?.textContent ?? null;
  };

  it.each([
    ["part of the line", "1", "2 قطعة", "رُجّع 1", "3,000 ل.س"],
    ["the whole line", "3", "0 قطعة", "رُجّع 3", "9,000 ل.س"],
  ])(
    "after returning %s, the line says what came back and the refund stands under the total, on the page and on the sales screen",
    async (_case, qty, left, returned, refund) => {
      const test = await bridgedShop();
      oneClock(test);
      await addProduct(test, { id: "p", code: "p", name: "شاي", sell: 3000 });
      const container = await openApp();
      await sell(container, ["شاي", "شاي", "شاي"]);
      const [id] = await invoiceIds(test);

      await openInvoicesPage(test, container);
      await click(rowButton(container, id, "عرض"));
      await click(await waitFor(() => find(layer(), ".invoice-line button", "ترجيع")));
      // Nothing says a return before one is made.
      expect(layer().querySelector(".invoice-returned, .invoice-refund")).toBeNull();
      await answerPrompt("كمية الترجيع من شاي", qty);
      await answerPrompt("سبب الترجيع (مطلوب)", "غيّر رأيه");
      await waitFor(() => toast(container).startsWith("تم الترجيع"));
      await waitFor(() => find(layer(), ".invoice-line", returned));
      const viewed = find(layer(), ".invoice-line", "شاي")!;
      expect(viewed.querySelector("td:nth-child(2)")?.textContent).toBe(`${left}${returned}`);
      expect(refundOf(layer())).toBe(refund);
      await click(layer().querySelector<HTMLElement>(".modal-head button")!);

      await click(find(container, ".nav-list button", "البيع")!);
      await click(await waitFor(() => find(container, ".pos-foot button", "الفاتورة السابقة")));
      const browser = await waitFor(() => document.querySelector<HTMLElement>(".browse"));
      const browsed = await waitFor(() => find(browser, ".invoice-line", returned));
      expect(browsed.querySelector("td:nth-child(2)")?.textContent).toBe(`${left}${returned}`);
      expect(refundOf(browser)).toBe(refund);
    },
  );
});

describe("the amendment editor", () => {
  it.each([
    ["cash", "دفع نقدي", "حُفظ التعديل. أرجع 5,000 ل.س للزبون"],
    ["credit", "آجل", "حُفظ التعديل، وتحدّث حساب الزبون (−5,000 ل.س)"],
  ])(
    "lowers a %s sale from 30,000 to 25,000 and says what happens to the money",
    async (_kind, method, said) => {
      const test = await bridgedShop();
      await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000 });
      const container = await openApp();
      if (method === "آجل") {
        await click(buttonByText(container, "الزبون والخصم والملاحظات"));
        await typeInto(inputLabelled(container, "اسم الزبون"), "أبو علي");
        await typeInto(inputLabelled(container, "هاتف الزبون"), "0933111222");
      }
      await sell(container, Array(6).fill("زيت"), method);
      const [id] = await invoiceIds(test);

      await openInvoicesPage(test, container);
      await click(rowButton(container, id, "تعديل"));
      await waitFor(() => find(document.body, ".modal-head", `تعديل ${id}`));
      await click(document.querySelector('[aria-label="أنقص زيت"]')!);
      await waitFor(() => find(layer(), ".amend-summary", "25,000 ل.س"));
      expect(find(layer(), ".amend-difference", "5,000 ل.س")?.textContent).toContain(
        method === "آجل" ? "يُخصم من حساب الزبون" : "أرجع للزبون",
      );
      await click(buttonByText(layer(), "حفظ التعديل"));
      await waitFor(() => toast(container).startsWith("حُفظ التعديل"));

      expect(toast(container)).toBe(said);
      expect(document.querySelector(".amend-editor")).toBeNull();
      expect(await invoiceIds(test)).toEqual([id, `${id}-2`]);
      await waitFor(() => test.sent.some((call) => call.op === "print.afterAmend"));
      expect(test.sent.find((call) => call.op === "print.afterAmend")?.payload).toEqual({
        invoice_id: `${id}-2`,
      });
      // The amended original reads "معدّلة" and points to its revision.
      await waitFor(() => row(container, `${id}-2`));
      expect(row(container, `← ${id}-2`).textContent).toContain("معدّلة");
      if (method === "آجل") {
        const debts = await test.query<{ amount_minor: number }>(
          "SELECT amount_minor FROM debt_txns ORDER BY id",
        );
        expect(debts.map((debt) => debt.amount_minor)).toEqual([3_000_000, -3_000_000, 2_500_000]);
      }
    },
  );

  it("gives a second product without a code its own line, and raises a product's own line", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "x", code: "", name: "خبز", sell: 1000 });
    await addProduct(test, { id: "y", code: "", name: "كعك", sell: 2000 });
    const container = await openApp();
    await sell(container, ["خبز"]);
    const [id] = await invoiceIds(test);

    await openInvoicesPage(test, container);
    await click(rowButton(container, id, "تعديل"));
    const adder = await waitFor(() => document.querySelector<HTMLElement>(".amend-adder"));
    await click(find(adder, ".amend-result", "كعك")!);
    await waitFor(() => toast(container) === "تمت إضافة كعك");
    await click(find(adder, ".amend-result", "خبز")!);
    await waitFor(() => document.querySelectorAll(".amend-line").length === 2);
    await waitFor(
      () =>
        find(layer(), ".amend-line", "2,000 ل.س") && find(layer(), ".amend-summary", "4,000 ل.س"),
    );

    await click(buttonByText(layer(), "حفظ التعديل"));
    await waitFor(() => toast(container).startsWith("حُفظ التعديل"));
    const lines = await test.query<{ product_id: string; qty_milli: number }>(
      "SELECT product_id, qty_milli FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
      [`${id}-2`],
    );
    expect(lines).toEqual([
      { product_id: "x", qty_milli: 2000 },
      { product_id: "y", qty_milli: 1000 },
    ]);
  });

  it("stays open when a barcode or 1e308 lands in a quantity or price field, and says why", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000 });
    await addProduct(test, { id: "c", code: "c", name: "جبنة", unit: "كيلو", sell: 40000 });
    const container = await openApp();
    await sell(container, ["زيت"]);
    const [id] = await invoiceIds(test);
    await openInvoicesPage(test, container);
    await click(rowButton(container, id, "تعديل"));
    const adder = await waitFor(() => document.querySelector<HTMLElement>(".amend-adder"));

    // The weight asked for a product sold by the kilo is bounded as well.
    await click(find(adder, ".amend-result", "جبنة")!);
    await answerPrompt("أدخل الوزن بالكيلو: جبنة", `1${SCANNED_BARCODE}`);
    await waitFor(() => toast(container).startsWith("الكمية: أكبر من المسموح"));
    expect(document.querySelectorAll(".amend-line")).toHaveLength(1);
    await click(find(adder, ".amend-result", "جبنة")!);
    await answerPrompt("أدخل الوزن بالكيلو: جبنة", "١٫٥");
    await waitFor(() => document.querySelectorAll(".amend-line").length === 2);

    for (const label of ["سعر زيت", "كمية جبنة", "سعر جبنة"]) {
      const field = layer().querySelector<HTMLInputElement>(`[aria-label="${label}"]`)!;
      expect(await refusalsOf(field), label).toEqual(TOO_LARGE_THEN_TAKEN);
      expect(document.querySelector(".amend-editor")).not.toBeNull();
    }
    // One oil at 2 pounds and 2 kilos of cheese at 2, once the fields took "2" again.
    const after = find(layer(), ".amend-summary span", "بعد التعديل")!;
    expect(after.querySelector("strong")!.textContent).toBe("6 ل.س");
  });

  it("keeps the editor open with the message when the amendment is refused", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000 });
    const container = await openApp();
    await sell(container, ["زيت"]);
    const [id] = await invoiceIds(test);
    await openInvoicesPage(test, container);
    await click(rowButton(container, id, "تعديل"));
    await waitFor(() => document.querySelector(".amend-editor"));
    await click(buttonByText(layer(), "حفظ التعديل"));
    await waitFor(() => toast(container) === "لم يتغيّر شيء في الفاتورة");
    expect(document.querySelector(".amend-editor")).not.toBeNull();
  });
});

describe("voiding an invoice", () => {
  it("asks to confirm, insists on a reason, voids and gives the stock back", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000, qty: 10 });
    const container = await openApp();
    await sell(container, ["زيت", "زيت"]);
    const [id] = await invoiceIds(test);
    await openInvoicesPage(test, container);
    expect(row(container, id).querySelector(".status-chip.ok")?.textContent).toBe("مدفوعة");

    await click(rowButton(container, id, "إلغاء"));
    await confirmWith("تراجع");
    await click(rowButton(container, id, "إلغاء"));
    await confirmWith("إلغاء الفاتورة");
    await answerPrompt("سبب الإلغاء (مطلوب)", "  ");
    await waitFor(() => toast(container) === "اكتب سبب الإلغاء");
    expect((await test.query("SELECT status FROM invoices"))[0]).toEqual({ status: "posted" });

    await click(rowButton(container, id, "إلغاء"));
    await confirmWith("إلغاء الفاتورة");
    await answerPrompt("سبب الإلغاء (مطلوب)", "خطأ في الطلب");
    await waitFor(() => toast(container) === "تم إلغاء الفاتورة وإرجاع المخزون");
    expect((await test.query("SELECT status, void_reason FROM invoices"))[0]).toEqual({
      status: "void",
      void_reason: "خطأ في الطلب",
    });
    expect((await test.query("SELECT qty_milli FROM products"))[0]).toEqual({ qty_milli: 10000 });
    await waitFor(() => row(container, id).querySelector(".status-chip.muted"));
    expect(row(container, id).textContent).toContain("خطأ في الطلب");
    expect(() => rowButton(container, id, "إلغاء")).toThrow();
    expect(() => rowButton(container, id, "تعديل")).toThrow();
  });
});

describe("an empty invoice list", () => {
  it("says there are no invoices yet, or none that match, instead of an empty table; a sale shows under the table's columns", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000 });
    const container = await openApp();
    await click(find(container, ".nav-list button", "الفواتير")!);
    await waitFor(() => find(container, ".empty-state", "لا فواتير بعد"));
    expect(container.querySelector(".invoices-page table")).toBeNull();
    expect(container.querySelector(".invoice-foot")).toBeNull();

    await click(find(container, ".nav-list button", "البيع")!);
    await waitFor(() => find(container, ".pos-tile", "زيت"));
    await sell(container, ["زيت"]);
    await openInvoicesPage(test, container);
    await waitFor(() => find(container, ".invoice-foot", "فاتورة واحدة"));
    const heads = [...container.querySelectorAll(".invoices-page th")].map((th) => th.textContent);
    expect(heads).toEqual(["الفاتورة", "العميل", "الإجمالي", "الحالة", "إجراءات"]);
    const box = container.querySelector<HTMLInputElement>(
      'input[aria-label="بحث برقم الفاتورة أو اسم الزبون"]',
    )!;
    await typeInto(box, "لا يوجد");
    await waitFor(() => find(container, ".empty-state", "لا فواتير تطابق البحث"));
    expect(container.querySelector(".invoices-page table")).toBeNull();
  });
});

describe("the invoice search", () => {
  it("asks once typing settles, drops an older answer that comes late, and counts the matches", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "زيت", sell: 5000 });
    const container = await openApp();
    await sell(container, ["زيت"]);
    await sell(container, ["زيت"]);
    const [first, second] = await invoiceIds(test);
    await openInvoicesPage(test, container);
    await waitFor(() => find(container, ".invoice-foot", "فاتورتان"));

    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    test.editAnswers(async (op, payload, result): Promise<OpResult> => {
      const query = (payload as { payload?: { query?: string } }).payload?.query;
      if (op === "db" && query === first) await held;
      return result;
    });
    const searches = () =>
      test.sent.filter((call) => {
        const { action, payload } = call.payload as {
          action?: string;
          payload?: { query?: unknown };
        };
        return (
          action === "listInvoices" && typeof payload?.query === "string" && payload.query !== ""
        );
      });
    const box = container.querySelector<HTMLInputElement>(
      'input[aria-label="بحث برقم الفاتورة أو اسم الزبون"]',
    )!;
    await typeInto(box, first.slice(0, 6));
    await typeInto(box, first);
    await waitFor(() => searches().length === 1);
    expect(searches()[0].payload).toMatchObject({ payload: { query: first } });

    await typeInto(box, second);
    await waitFor(() => find(container, ".invoice-foot", "البحث: فاتورة واحدة"));
    expect(row(container, second)).not.toBeNull();
    release();
    await settleBridge();
    expect(find(container, ".invoice-row", first)).toBeNull();
    expect(row(container, second)).not.toBeNull();
  });
});
