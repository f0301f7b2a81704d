// @vitest-environment happy-dom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";
import { ProductsScreen } from "./ProductsPage";
import { SCAN_OUTSIDE_CODE } from "./useFormScans";
import type { DbCall, ProductsShop } from "./productsPageProps";

interface Call {
  action: string;
  payload: unknown;
}

/** The bridge edge: answers database actions from an in-memory catalogue and records each call. */
function fakeBridge(products: ProductRecord[], failures: Record<string, string> = {}) {
  const calls: Call[] = [];
  const record = (fields: Record<string, unknown>): ProductRecord =>
    ({
      merchant_id: "local",
      code: "",
      unit: "قطعة",
      sell: 0,
      buy: 0,
      qty: 0,
      min_qty: 0,
      has_recipe: false,
      track_stock: true,
      created_at: "2026-03-01T00:00:00.000Z",
      ...fields,
    }) as ProductRecord;
  const answer = async (action: string, payload: Record<string, unknown>): Promise<unknown> => {
    calls.push({ action, payload });
    if (failures[action]) throw new Error(failures[action]);
    switch (action) {
      case "getProducts":
        return products.map((p) => ({ ...p }));
      case "newProductCode":
        return { code: "210000010019" };
      case "insertProduct": {
        const created = record(payload);
        products.push(created);
        return [created];
      }
      case "updateProduct": {
        const index = products.findIndex((p) => p.id === payload.id);
        products[index] = { ...products[index], ...(payload.upd as object) };
        return [products[index]];
      }
      case "deleteProduct":
        products.splice(
          products.findIndex((p) => p.id === payload.id),
          1,
        );
        return null;
      case "upsertShop":
        return [payload];
      default:
        throw new Error(`unexpected action ${action}`);
    }
  };
  return {
    calls,
    dbCall: ((action: string, payload: Record<string, unknown> = {}) =>
      answer(action, payload)) as DbCall,
  };
}

const SHOP: ProductsShop = {
  name: "بقالة الأمل",
  business_type: "retail",
  exchange_rate: 15000,
  price_rounding_step: 500,
  product_categories: ["مشروبات"],
};

const TEA: ProductRecord = {
  id: "P1",
  merchant_id: "local",
  code: "6291041500213",
  name: "شاي أحمد",
  category: "مشروبات",
  unit: "علبة",
  sell: 12500,
  buy: 9000,
  qty: 4,
  min_qty: 1,
  has_recipe: false,
  track_stock: true,
  created_at: "2026-01-01T00:00:00.000Z",
};
const CHARGER: ProductRecord = {
  id: "P2",
  merchant_id: "local",
  code: "",
  name: "شاحن",
  unit: "قطعة",
  sell: 30000,
  buy: 0,
  qty: 0,
  min_qty: 0,
  has_recipe: false,
  track_stock: false,
  created_at: "2026-01-02T00:00:00.000Z",
  dollar_price: 2,
};

/** Stands in for the application root: holds the data and reloads it through the same bridge. */
function Root({
  shop,
  initial,
  dbCall,
  notify,
}: {
  shop: ProductsShop;
  initial: ProductRecord[];
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
}) {
  const [products, setProducts] = useState(initial);
  const refreshAll = async () => setProducts(await dbCall("getProducts", {}));
  return (
    <>
      <ProductsScreen
        data={{ shop, products }}
        notify={notify}
        refreshAll={refreshAll}
        dbCall={dbCall}
      />
      <DialogHost />
    </>
  );
}

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

async function mount(
  initial: ProductRecord[],
  options: { shop?: ProductsShop; failures?: Record<string, string> } = {},
) {
  const bridge = fakeBridge([...initial], options.failures);
  const notify = vi.fn();
  rendered = await renderInDom(
    <Root shop={options.shop ?? SHOP} initial={initial} dbCall={bridge.dbCall} notify={notify} />,
  );
  return { ...bridge, notify, page: rendered.container };
}

const rows = (page: HTMLElement) =>
  [...page.querySelectorAll(".product-row")].map((row) => row.textContent);

function field(page: HTMLElement, label: string): HTMLInputElement {
  const found = [...page.querySelectorAll("label")].find((candidate) =>
    candidate.textContent?.trim().startsWith(label),
  );
  const input = found?.querySelector("input, select, textarea");
  if (!input) throw new Error(`no field "${label}"`);
  return input as HTMLInputElement;
}

async function submitForm(page: HTMLElement) {
  await act(async () => {
    page.querySelector<HTMLFormElement>("form.product-form")!.requestSubmit();
  });
}

describe("products page", () => {
  it("lists the products with code, category, stock and prices, and searches them", async () => {
    const { page } = await mount([TEA, CHARGER]);
    expect(page.querySelector("h2")?.textContent).toBe("المنتجات");
    expect(rows(page)).toEqual([
      expect.stringMatching(/شاي أحمد.*6291041500213 · مشروبات.*4 علبة.*12,500 ل\.س/),
      expect.stringMatching(/شاحن.*- · أخرى.*بلا مخزون.*30,000 ل\.س.*بالدولار: \$2/),
    ]);

    await typeInto(field(page, ""), "629");
    expect(rows(page)).toHaveLength(1);
    await typeInto(field(page, ""), "لا شيء");
    expect(rows(page)).toEqual([]);
  });

  it("adds a product with a new code, sends it to insertProduct and shows it after the reload", async () => {
    const { page, calls, notify } = await mount([TEA]);
    await click(buttonByText(page, "إضافة"));
    await click(buttonByText(page, "رمز جديد"));
    expect(field(page, "الكود").value).toBe("210000010019");
    await typeInto(field(page, "الاسم"), "  سكر ");
    await typeInto(field(page, "سعر البيع (ل.س)"), "9000");
    await typeInto(field(page, "الكمية"), "20");
    await submitForm(page);

    const insert = calls.find((call) => call.action === "insertProduct");
    expect(insert?.payload).toMatchObject({
      code: "210000010019",
      name: "سكر",
      sell: 9000,
      qty: 20,
      unit: "قطعة",
      category: "مشروبات",
      track_stock: true,
    });
    expect(notify).toHaveBeenCalledWith("تم إضافة المنتج");
    expect(calls.at(-1)?.action).toBe("getProducts");
    expect(rows(page)).toEqual([
      expect.stringContaining("شاي أحمد"),
      expect.stringMatching(/سكر.*20 قطعة.*9,000 ل\.س/),
    ]);
  });

  it.each([
    ["Arabic-Indic", "٣٥٠٠", "٢٬٥٠٠", "١٢٫٥", "٣"],
    ["Extended Arabic-Indic", "۳۵۰۰", "۲٬۵۰۰", "۱۲٫۵", "۳"],
  ])(
    "saves prices and quantities typed with %s digits as the numbers shown",
    async (_digits, sell, buy, qty, minQty) => {
      const { page, calls, notify } = await mount([]);
      await click(buttonByText(page, "إضافة"));
      await typeInto(field(page, "الكود"), "6291041500213");
      await typeInto(field(page, "الاسم"), "جبنة");
      await typeInto(field(page, "سعر البيع (ل.س)"), sell);
      await typeInto(field(page, "سعر الشراء (ل.س)"), buy);
      await typeInto(field(page, "الكمية"), qty);
      await typeInto(field(page, "حد التنبيه"), minQty);
      expect(field(page, "سعر البيع (ل.س)").value).toBe(sell);
      expect(page.querySelector(".field-refusal")).toBeNull();
      await submitForm(page);
      expect(notify).toHaveBeenCalledWith("تم إضافة المنتج");
      expect(calls.find((call) => call.action === "insertProduct")?.payload).toMatchObject({
        sell: 3500,
        buy: 2500,
        qty: 12.5,
        min_qty: 3,
      });
    },
  );

  it("says why a scanned barcode or 1e308 in a price, dollar or stock field is refused", async () => {
    const { page } = await mount([]);
    await click(buttonByText(page, "إضافة"));
    for (const label of [
      "سعر الشراء (ل.س)",
      "سعر البيع (ل.س)",
      "سعر الشراء ($)",
      "سعر البيع ($)",
      "الكمية",
      "حد التنبيه",
    ]) {
      expect(await refusalsOf(field(page, label)), label).toEqual(TOO_LARGE_THEN_TAKEN);
    }
    expect(page.querySelector("form.product-form")).not.toBeNull();
  });

  it.each([
    [
      "without a code",
      { الاسم: "سكر", "سعر البيع (ل.س)": "1000" },
      ["الكود", "12"],
      "اكتب الكود، أو اضغط «رمز جديد» ليُعطى رمزًا",
    ],
    [
      "without a name",
      { الكود: "12", "سعر البيع (ل.س)": "1000" },
      ["الاسم", "سكر"],
      "اكتب اسم المنتج",
    ],
    [
      "without a sale price",
      { الكود: "12", الاسم: "سكر" },
      ["سعر البيع (ل.س)", "1000"],
      "سعر البيع مطلوب — بالليرة أو بالدولار",
    ],
  ])(
    "refuses a product %s beside the field, brings the field into view and calls nothing",
    async (_case, typed, [label, fix], words) => {
      const scrolled = vi.spyOn(HTMLElement.prototype, "scrollIntoView");
      const { page, calls, notify } = await mount([]);
      await click(buttonByText(page, "إضافة"));
      for (const [name, text] of Object.entries(typed)) await typeInto(field(page, name), text);
      scrolled.mockClear();
      await submitForm(page);

      const input = field(page, label);
      const around = input.closest(".code-field") ?? input.closest("label")!;
      expect(around.querySelector(".field-refusal")?.textContent).toBe(words);
      expect(page.querySelectorAll(".field-refusal")).toHaveLength(1);
      expect(input.getAttribute("aria-invalid")).toBe("true");
      expect(document.activeElement).toBe(input);
      expect(scrolled.mock.contexts).toEqual([around]);
      expect(notify).not.toHaveBeenCalled();
      expect(calls).toEqual([]);

      // Typing in the field takes the words away.
      await typeInto(input, fix);
      expect(page.querySelector(".field-refusal")).toBeNull();
      scrolled.mockRestore();
    },
  );

  it("refuses a scan in the sale price with words for the code field, and saves nothing", async () => {
    const { page, calls, notify } = await mount([TEA]);
    await click(page.querySelector('[aria-label="تعديل شاي أحمد"]')!);
    const scan = async (input: HTMLInputElement, code: string) => {
      const sent = [...code, "Enter"].map(
        (key) => new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }),
      );
      await act(async () => {
        input.focus();
        for (const event of sent) input.dispatchEvent(event);
      });
      return sent;
    };
    const price = field(page, "سعر البيع (ل.س)");
    const sent = await scan(price, "96385074");
    expect(sent.every((event) => event.defaultPrevented)).toBe(true);
    expect(price.value).toBe("12500");
    expect(notify).toHaveBeenCalledWith(SCAN_OUTSIDE_CODE, "err");

    // In the code field the keys are the field's; the scan's Enter saves nothing.
    notify.mockClear();
    const [, ...rest] = await scan(field(page, "الكود"), "96385074");
    expect(rest.at(-1)!.defaultPrevented).toBe(true);
    expect(notify).not.toHaveBeenCalled();
    expect(calls.filter((call) => call.action === "updateProduct")).toEqual([]);
  });

  it("edits a product through updateProduct and lists the change", async () => {
    const { page, calls, notify } = await mount([TEA, CHARGER]);
    await click(page.querySelector('[aria-label="تعديل شاي أحمد"]')!);
    expect(field(page, "الاسم").value).toBe("شاي أحمد");
    await typeInto(field(page, "سعر البيع (ل.س)"), "13000");
    await typeInto(field(page, "الكمية"), "3.5");
    await submitForm(page);

    const update = calls.find((call) => call.action === "updateProduct");
    expect(update?.payload).toMatchObject({
      id: "P1",
      upd: { id: "P1", name: "شاي أحمد", sell: 13000, qty: 3.5, created_at: TEA.created_at },
    });
    expect(notify).toHaveBeenCalledWith("تم تعديل المنتج");
    expect(rows(page)[0]).toMatch(/3\.5 علبة.*13,000 ل\.س/);
  });

  it("names the product being edited, lights no tab, and cancels back to the list unsaved", async () => {
    const { page, calls } = await mount([TEA, CHARGER]);
    const lit = () => [...page.querySelectorAll('[role="tab"][aria-selected="true"]')];
    await click(page.querySelector('[aria-label="تعديل شاي أحمد"]')!);
    expect(page.querySelector("form.product-form h3")?.textContent).toBe("تعديل شاي أحمد");
    expect(lit()).toEqual([]);

    await typeInto(field(page, "الاسم"), "شاي آخر");
    await click(buttonByText(page, "إلغاء"));
    expect(page.querySelector("form.product-form")).toBeNull();
    expect(rows(page)[0]).toContain("شاي أحمد");
    expect(calls.some((call) => call.action === "updateProduct")).toBe(false);

    await click(buttonByText(page, "إضافة"));
    expect(lit().map((tab) => tab.textContent?.trim())).toEqual(["إضافة"]);
    expect(page.querySelector("form.product-form h3")).toBeNull();
    expect(() => buttonByText(page, "إلغاء")).toThrow();
  });

  it("shows a dollar-priced sale price worked out at the rate, read-only, with its note", async () => {
    const { page } = await mount([CHARGER]);
    await click(page.querySelector('[aria-label="تعديل شاحن"]')!);
    expect(field(page, "سعر البيع (ل.س)").readOnly).toBe(true);
    await typeInto(field(page, "سعر البيع ($)"), "1.1");
    expect(field(page, "سعر البيع (ل.س)").value).toBe("16,500");
    expect(page.textContent).toContain(
      "سعر الليرة يُحسب من الدولار بسعر صرف 15,000 ل.س مع التقريب لأقرب 500، ويتحدث تلقائيًا عند تغيير سعر الصرف من الإعدادات.",
    );
    expect(field(page, "بلا مخزون").checked).toBe(true);
  });

  it("shows the failure's own message when saving fails", async () => {
    const { page, notify } = await mount([TEA], { failures: { updateProduct: "الصنف غير موجود" } });
    await click(page.querySelector('[aria-label="تعديل شاي أحمد"]')!);
    await submitForm(page);
    expect(notify).toHaveBeenCalledWith("الصنف غير موجود", "err");
  });

  it("deletes after confirmation, and shows why when the product is in a recipe", async () => {
    const { page, calls, notify } = await mount([TEA, CHARGER], { failures: {} });
    await click(page.querySelector('[aria-label="حذف شاحن"]')!);
    expect(document.querySelector(".confirm-panel")?.textContent).toContain("حذف شاحن؟");
    await click(buttonByText(document.body, "حذف الصنف"));
    expect(calls.filter((call) => call.action === "deleteProduct")).toEqual([
      { action: "deleteProduct", payload: { id: "P2" } },
    ]);
    expect(rows(page)).toHaveLength(1);

    const inRecipe = "«شاي أحمد» يدخل في وصفة: كرك. احذفه من هذه الوصفات أولًا.";
    await rendered!.unmount();
    const again = await mount([TEA], { failures: { deleteProduct: inRecipe } });
    await click(again.page.querySelector('[aria-label="حذف شاي أحمد"]')!);
    await click(buttonByText(document.body, "حذف الصنف"));
    expect(again.notify).toHaveBeenCalledWith(inRecipe, "err");
    expect(notify).not.toHaveBeenCalledWith(expect.anything(), "err");
  });

  it("draws a catalogue of 20,000 a screenful at a time, finds one far down and edits it", async () => {
    const catalogue = Array.from(
      { length: 20_000 },
      (_, k): ProductRecord => ({
        ...TEA,
        id: `P${k}`,
        code: `629${String(k).padStart(10, "0")}`,
        name: `صنف رقم ${k}`,
      }),
    );
    const { page, calls } = await mount(catalogue);
    expect(rows(page).length).toBeLessThan(40);
    expect(rows(page)[0]).toContain("صنف رقم 0");

    await typeInto(field(page, ""), "6290000019876");
    expect(rows(page)).toEqual([expect.stringContaining("صنف رقم 19876")]);
    await click(page.querySelector('[aria-label="تعديل صنف رقم 19876"]')!);
    await typeInto(field(page, "سعر البيع (ل.س)"), "777");
    await submitForm(page);
    expect(calls.find((call) => call.action === "updateProduct")?.payload).toMatchObject({
      id: "P19876",
      upd: { sell: 777 },
    });
    // Back on the list, the search is still there with the edited row.
    expect(field(page, "").value).toBe("6290000019876");
    expect(rows(page)).toEqual([expect.stringMatching(/صنف رقم 19876.*777 ل\.س/)]);
  });

  it("sends only the categories when one is created, never the loaded shop", async () => {
    const { page, calls, notify } = await mount([TEA]);
    await click(buttonByText(page, "التصنيفات"));
    expect([...page.querySelectorAll(".category-chip")].map((chip) => chip.textContent)).toEqual([
      "مشروبات1",
      "أخرى0",
    ]);

    await typeInto(field(page, "تصنيف جديد"), " منظفات ");
    await act(async () =>
      page.querySelector<HTMLFormElement>(".product-categories form")!.requestSubmit(),
    );
    expect(calls.find((call) => call.action === "upsertShop")).toEqual({
      action: "upsertShop",
      payload: { product_categories: ["مشروبات", "منظفات"] },
    });
    expect(notify).toHaveBeenCalledWith("تم إنشاء التصنيف");

    await click(page.querySelector('[aria-label="حذف التصنيف مشروبات"]')!);
    expect(notify).toHaveBeenLastCalledWith("لا يمكن حذف تصنيف مرتبط بمنتجات", "err");
    expect(calls.filter((call) => call.action === "upsertShop")).toHaveLength(1);
  });
});
