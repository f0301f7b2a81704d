// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppRoot } from "../root/AppRoot";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { holdNextSale, saleSent } from "../testing/salesScreen";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { forgetCarts } from "./cartMemory";

let rendered: Rendered | null = null;
beforeEach(() => forgetCarts());
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

interface StoredInvoice {
  id: string;
  payment: string;
  client_id: string | null;
  sub_total_minor: number;
  discount_minor: number;
  vat_minor: number;
  rounding_minor: number;
  total_minor: number;
  notes: string | null;
}

async function addProduct(test: BridgedBackend, fields: Record<string, unknown>) {
  await test.call("db", {
    action: "insertProduct",
    payload: { unit: "قطعة", qty: 50, ...fields } as never,
  });
}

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

/** Picks an option the way a browser does, so React sees the change. */
async function chooseOption(select: HTMLSelectElement, value: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
  await act(async () => {
    setValue.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

const tile = (scope: ParentNode, name: string) => find(scope, ".pos-tile", name)!;
const pay = (scope: ParentNode, label: string) =>
  find<HTMLButtonElement>(scope.querySelector(".pos-pay")!, "button", label)!;
const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const invoices = (test: BridgedBackend) =>
  test.query<StoredInvoice>("SELECT * FROM invoices ORDER BY number");

describe("a cash sale from the screen", () => {
  it("adds a tile twice as one line, saves the invoice, empties the cart and prints without waiting", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "t1", name: "شاي", sell: 3000, category: "مشروبات" });
    const container = await openSales();
    expect(find(container, ".pos-cart h2", "الطلب 1001")).not.toBeNull();

    await click(tile(container, "شاي"));
    await click(tile(container, "شاي"));
    await waitFor(
      () =>
        container.querySelectorAll(".pos-ln").length === 1 &&
        find(container, ".pos-tile-badge", "2"),
    );
    expect(find(container, ".cart-total", "6,000 ل.س")).not.toBeNull();
    const cartScrolled = vi.fn();
    container.querySelector<HTMLElement>(".pos-cart-scroll")!.scrollTo = cartScrolled as never;
    const windowScrolled = vi.spyOn(window, "scrollTo").mockImplementation(() => undefined);

    await click(pay(container, "دفع نقدي"));
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة INV-1001-"));
    // The cart column goes back to its top; the window, which holds the pay buttons, stays.
    expect(cartScrolled).toHaveBeenCalledWith({ top: 0 });
    expect(windowScrolled).not.toHaveBeenCalled();
    windowScrolled.mockRestore();
    const [stored] = await invoices(test);
    expect(stored).toMatchObject({ payment: "cash", total_minor: 600000, client_id: null });
    expect(toast(container)).toBe(`تم حفظ الفاتورة ${stored.id}`);
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);
    await waitFor(() => test.sent.some((call) => call.op === "print.afterSale"));
    expect(test.sent.find((call) => call.op === "print.afterSale")?.payload).toEqual({
      invoice_id: stored.id,
    });
    await waitFor(() => find(container, ".pos-foot", "فواتير اليوم: 1"));
    expect(find(container, ".pos-foot", "كل الفواتير محفوظة على هذا الجهاز")).not.toBeNull();
    // The backup status, read again after the sale, still shows in the footer's words.
    expect(find(container, ".pos-foot", "آخر نسخة احتياطية: ")).not.toBeNull();
    await waitFor(() => find(container, ".pos-cart h2", "الطلب 1002"));
  });

  it("keeps the rounding choice after the sale and clears discount and VAT", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "سلة", sell: 12340 });
    const container = await openSales();
    await click(tile(container, "سلة"));
    await click(buttonByText(container, "الزبون والخصم والملاحظات"));
    const rounding = inputLabelled(container, "التقريب") as unknown as HTMLSelectElement;
    await typeInto(inputLabelled(container, "الضريبة %"), "0");
    await chooseOption(rounding, "500");
    await waitFor(() => find(container, ".pos-sum", "التقريب"));
    expect(find(container, ".cart-total", "12,500 ل.س")).not.toBeNull();
    await typeInto(inputLabelled(container, "الخصم (ل.س)"), "0");

    await click(pay(container, "دفع نقدي"));
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    const [stored] = await invoices(test);
    expect(stored).toMatchObject({
      total_minor: 1250000,
      rounding_minor: 16000,
      notes: "تقريب الإجمالي من 12,340 إلى 12,500",
    });
    expect((inputLabelled(container, "التقريب") as unknown as HTMLSelectElement).value).toBe("500");
  });

  it("stores a discount larger than the subtotal as the subtotal", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "p", code: "p", name: "سلة", sell: 5000 });
    const container = await openSales();
    await click(tile(container, "سلة"));
    await click(buttonByText(container, "الزبون والخصم والملاحظات"));
    await typeInto(inputLabelled(container, "الخصم (ل.س)"), "9000");
    await waitFor(() => find(container, ".cart-total", "0 ل.س"));
    await click(pay(container, "دفع نقدي"));
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    expect((await invoices(test))[0]).toMatchObject({
      sub_total_minor: 500000,
      discount_minor: 500000,
      total_minor: 0,
    });
  });
});

describe("credit sales", () => {
  it("opens the customer panel and sends nothing without both name and phone", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "t1", name: "شاي", sell: 3000 });
    const container = await openSales();
    await click(tile(container, "شاي"));
    await waitFor(() => container.querySelector(".pos-ln"));
    await click(pay(container, "آجل"));
    expect(toast(container)).toBe("اكتب اسم الزبون وهاتفه للبيع الآجل");
    await typeInto(inputLabelled(container, "اسم الزبون"), "سامر");
    await click(pay(container, "آجل"));
    expect(
      test.sent.some((call) => (call.payload as { action?: string }).action === "completeSaleFast"),
    ).toBe(false);
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(1);
  });

  it("charges the client with the typed phone, and a new client when only the name matches", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "t1", name: "شاي", sell: 3000 });
    await test.call("db", {
      action: "insertClient",
      payload: { name: "سامر", phone: "0933111222" } as never,
    });
    const [{ id: samerId }] = await test.query<{ id: string }>("SELECT id FROM clients");
    const container = await openSales();

    const creditSale = async (name: string, phone: string) => {
      await click(tile(container, "شاي"));
      await waitFor(() => container.querySelector(".pos-ln"));
      if (!container.querySelector(".pos-details-fields"))
        await click(buttonByText(container, "الزبون والخصم والملاحظات"));
      await typeInto(inputLabelled(container, "اسم الزبون"), name);
      await typeInto(inputLabelled(container, "هاتف الزبون"), phone);
      const before = (await invoices(test)).length;
      const earlierToast = toast(container);
      await click(pay(container, "آجل"));
      await waitFor(
        () => toast(container).startsWith("تم حفظ الفاتورة") && toast(container) !== earlierToast,
      );
      expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);
      const all = await invoices(test);
      expect(all).toHaveLength(before + 1);
      return all[all.length - 1];
    };

    const first = await creditSale("أبو سامر", "0933 111 222");
    expect(first).toMatchObject({ payment: "debt", client_id: samerId });

    const second = await creditSale("سامر", "0944000000");
    expect(second.client_id).not.toBe(samerId);
    const clients = await test.query<{ id: string; name: string; phone: string }>(
      "SELECT id, name, phone FROM clients ORDER BY created_at, name",
    );
    expect(clients.find((client) => client.id === second.client_id)).toMatchObject({
      name: "سامر",
      phone: "0944000000",
    });
    const debts = await test.query<{ client_id: string; amount_minor: number }>(
      "SELECT client_id, amount_minor FROM debt_txns ORDER BY id",
    );
    expect(debts).toEqual([
      { client_id: samerId, amount_minor: 300000 },
      { client_id: second.client_id, amount_minor: 300000 },
    ]);
  });
});

describe("offers", () => {
  it("fails a payment whose offer was stopped meanwhile, reloads the offers, and succeeds on the second press", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "t1", name: "شاي", sell: 3000 });
    const offer = (await test.call("db", {
      action: "addOffer",
      payload: {
        kind: "price",
        name: "شاي بنصف السعر",
        rule: { product_id: "t1", percent: 50 },
      } as never,
    })) as { id: string };
    const container = await openSales();
    await click(tile(container, "شاي"));
    await waitFor(() => find(container, ".pos-sum", "عرض: شاي بنصف السعر"));
    expect(find(container, ".cart-total", "1,500 ل.س")).not.toBeNull();

    await test.call("db", { action: "stopOffer", payload: { id: offer.id } as never });
    await click(pay(container, "دفع نقدي"));
    await waitFor(
      () => toast(container) === "تغيّرت العروض منذ فُتحت السلة. راجع الإجمالي ثم ادفع.",
    );
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(1);
    await waitFor(() => find(container, ".cart-total", "3,000 ل.س"));
    await click(pay(container, "دفع نقدي"));
    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    expect((await invoices(test)).map((invoice) => invoice.total_minor)).toEqual([300000]);
  });
});

describe("adding products", () => {
  it("asks the weight of a product sold by the kilo and refuses 0", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "k", code: "k", name: "جبنة", sell: 40000, unit: "كيلو" });
    const container = await openSales();
    expect(find(container, ".pos-tile", "40,000 ل.س / كيلو")).not.toBeNull();

    await click(tile(container, "جبنة"));
    await waitFor(() => find(document.body, ".modal-layer", "أدخل الوزن بالكيلو: جبنة"));
    await typeInto(document.querySelector<HTMLInputElement>(".modal-layer input")!, "0");
    await click(buttonByText(document.querySelector(".modal-layer")!, "موافق"));
    await waitFor(() => toast(container) === "أدخل كمية صحيحة");
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);

    await click(tile(container, "جبنة"));
    await waitFor(() => document.querySelector(".modal-layer input"));
    await typeInto(document.querySelector<HTMLInputElement>(".modal-layer input")!, "1.25");
    await click(buttonByText(document.querySelector(".modal-layer")!, "موافق"));
    await waitFor(() => container.querySelector(".pos-ln"));
    expect(find(container, ".cart-total", "50,000 ل.س")).not.toBeNull();
  });

  it("keeps the cart when the cashier leaves the sales page and comes back", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "t1", name: "شاي", sell: 3000 });
    const container = await openSales();
    await click(tile(container, "شاي"));
    await waitFor(() => container.querySelector(".pos-ln"));
    await click(find(container, ".nav-list button", "المنتجات")!);
    await waitFor(() => container.querySelector(".product-page"));
    await click(find(container, ".nav-list button", "البيع")!);
    await waitFor(() => container.querySelector(".pos-ln"));
    expect(find(container, ".pos-tile-badge", "1")).not.toBeNull();
  });
});

describe("a sale while the cashier keeps scanning", () => {
  /** A scanner's burst: the keys at once, then Enter. */
  async function scan(code: string) {
    await act(async () => {
      for (const key of [...code, "Enter"])
        document.body.dispatchEvent(
          new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }),
        );
    });
  }

  const cartLines = (scope: ParentNode) =>
    [...scope.querySelectorAll(".pos-ln")].map((line) => [
      line.querySelector("strong")?.textContent,
      line.querySelector<HTMLInputElement>(".pos-ln-qty input")?.value,
    ]);

  const soldLines = (test: BridgedBackend) =>
    test.query<{ invoice_id: string; product_id: string; qty_milli: number }>(
      "SELECT invoice_id, product_id, qty_milli FROM invoice_lines ORDER BY invoice_id, product_id",
    );

  it("sells the cart of the press and keeps what is scanned or tapped meanwhile for the next sale; the fields wait", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "111", name: "شاي", sell: 3000 });
    await addProduct(test, { id: "c1", code: "222", name: "قهوة", sell: 5000 });
    const container = await openSales();
    await click(tile(container, "شاي"));
    await click(buttonByText(container, "الزبون والخصم والملاحظات"));
    await typeInto(inputLabelled(container, "اسم الزبون"), "سامر");
    await typeInto(inputLabelled(container, "الخصم (ل.س)"), "500");

    const release = holdNextSale(test);
    await click(pay(container, "دفع نقدي"));
    await waitFor(() => saleSent(test));
    expect(pay(container, "دفع نقدي").disabled).toBe(true);
    await scan("222");
    await click(tile(container, "شاي"));
    await waitFor(() => cartLines(container).length === 3);
    expect(pay(container, "جارٍ حفظ البيع").disabled).toBe(true);
    expect(container.querySelectorAll(".pos-ln-next")).toHaveLength(2);
    expect(find(container, ".pos-work-note", "ما تضيفه الآن يبقى للطلب التالي")).not.toBeNull();
    // The customer and the discount are the sale's until its answer.
    expect(inputLabelled(container, "هاتف الزبون").disabled).toBe(true);
    expect(container.querySelector<HTMLButtonElement>(".pos-ln-remove")!.disabled).toBe(true);
    release();

    await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
    const [first] = await invoices(test);
    expect(toast(container)).toBe(
      `تم حفظ الفاتورة ${first.id}. وما أضفته أثناء الحفظ باقٍ للبيع التالي`,
    );
    expect(first).toMatchObject({ total_minor: 250000, discount_minor: 50000 });
    expect(cartLines(container)).toEqual([
      ["قهوة", "1"],
      ["شاي", "1"],
    ]);
    expect(container.querySelector(".pos-ln-next")).toBeNull();
    expect(inputLabelled(container, "اسم الزبون").value).toBe("");
    expect(inputLabelled(container, "الخصم (ل.س)").value).toBe("");
    expect(inputLabelled(container, "هاتف الزبون").disabled).toBe(false);

    await click(pay(container, "دفع نقدي"));
    await waitFor(async () => (await invoices(test)).length === 2);
    await waitFor(() => cartLines(container).length === 0);
    const second = (await invoices(test))[1];
    expect(second).toMatchObject({ total_minor: 800000, discount_minor: 0 });
    expect(await soldLines(test)).toEqual([
      { invoice_id: first.id, product_id: "t1", qty_milli: 1000 },
      { invoice_id: second.id, product_id: "c1", qty_milli: 1000 },
      { invoice_id: second.id, product_id: "t1", qty_milli: 1000 },
    ]);
  });

  it.each([
    // The button waits with the pay buttons; the key says why.
    ["a new customer (F11)", () => pressKey(window, "F11")],
    [
      "bringing back a held cart",
      () => click(find(document.body, ".pos-held .pos-table-pick", "زبون 1")!),
    ],
  ])(
    "keeps the cart being paid on screen when %s is asked meanwhile, so it is sold once",
    async (_, trigger) => {
      const test = await bridgedShop();
      await addProduct(test, { id: "t1", code: "111", name: "شاي", sell: 3000 });
      await addProduct(test, { id: "c1", code: "222", name: "قهوة", sell: 5000 });
      const container = await openSales();
      await click(tile(container, "قهوة"));
      await click(buttonByText(container, "زبون جديد"));
      await waitFor(() => find(container, ".pos-held", "زبون 1"));
      await click(tile(container, "شاي"));

      const release = holdNextSale(test);
      await click(pay(container, "دفع نقدي"));
      await waitFor(() => saleSent(test));
      expect(buttonByText(container, "زبون جديد").disabled).toBe(true);
      await trigger();
      await waitFor(() => toast(container) === "انتظر حتى يُحفظ البيع الجاري");
      expect(cartLines(container)).toEqual([["شاي", "1"]]);
      release();

      await waitFor(() => toast(container).startsWith("تم حفظ الفاتورة"));
      await waitFor(() => cartLines(container).length === 0);
      const held = await test.query<{ id: string }>("SELECT id FROM held_carts");
      expect(held).toHaveLength(1);
      expect(await soldLines(test)).toEqual([
        { invoice_id: (await invoices(test))[0].id, product_id: "t1", qty_milli: 1000 },
      ]);
    },
  );

  it("removes nothing when the sale fails, the line scanned meanwhile included", async () => {
    const test = await bridgedShop();
    await addProduct(test, { id: "t1", code: "111", name: "شاي", sell: 3000 });
    await addProduct(test, { id: "c1", code: "222", name: "قهوة", sell: 5000 });
    const offer = (await test.call("db", {
      action: "addOffer",
      payload: { kind: "price", name: "شاي بنصف السعر", rule: { product_id: "t1", percent: 50 } },
    } as never)) as { id: string };
    const container = await openSales();
    await click(tile(container, "شاي"));
    await waitFor(() => find(container, ".pos-sum", "عرض: شاي بنصف السعر"));
    await test.call("db", { action: "stopOffer", payload: { id: offer.id } as never });

    const release = holdNextSale(test);
    await click(pay(container, "دفع نقدي"));
    await waitFor(() => saleSent(test));
    await scan("222");
    await waitFor(() => cartLines(container).length === 2);
    release();

    await waitFor(
      () =>
        toast(container) ===
        "تغيّرت العروض منذ فُتحت السلة. راجع الإجمالي ثم ادفع. وأُضيف إلى الطلب ما أضفته أثناء الحفظ",
    );
    expect(await invoices(test)).toEqual([]);
    expect(cartLines(container)).toEqual([
      ["شاي", "1"],
      ["قهوة", "1"],
    ]);
  });
});
