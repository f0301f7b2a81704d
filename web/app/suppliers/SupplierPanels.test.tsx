// @vitest-environment happy-dom
import { useCallback, useEffect, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dbCall } from "../../boot/desktopCall";
import { localDateKey } from "../../domain/dates";
import { whatsappLink } from "../../domain/shareLinks";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import {
  buttonByText,
  click,
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { addMonths } from "../ui/calendarMonth";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";
import { DamagesPanel } from "./DamagesPanel";
import { PurchaseForm } from "./PurchaseForm";
import type { PanelSupplier } from "./supplierPanelProps";
import { SupplierOrderPanel } from "./SupplierOrderPanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.webkit;
});

const notes: string[] = [];
const notify = (text: string) => void notes.push(text);
const SUPPLIER: PanelSupplier = { id: "SUP1", name: "مؤسسة النور", phone: "0933 000 000" };

async function shopWithSupplier(products: Array<Record<string, unknown>>) {
  notes.length = 0;
  const test = await bridgedShop();
  await test.call("db", {
    action: "insertClient",
    payload: {
      id: SUPPLIER.id,
      name: SUPPLIER.name,
      phone: SUPPLIER.phone,
      type: "supplier",
    } as never,
  });
  for (const product of products) {
    await test.call("db", {
      action: "insertProduct",
      payload: { unit: "قطعة", ...product } as never,
    });
  }
  return test;
}

const actionsSent = (test: BridgedBackend, action: string) =>
  test.sent
    .map((call) => call.payload as { action?: string; payload?: unknown })
    .filter((call) => call.action === action)
    .map((call) => call.payload);

function WithProducts({ children }: { children: (products: ProductRecord[]) => React.ReactNode }) {
  const [products, setProducts] = useState<ProductRecord[] | null>(null);
  const load = useCallback(async () => setProducts(await dbCall("getProducts", {})), []);
  useEffect(() => {
    void load();
  }, [load]);
  return products ? <>{children(products)}</> : null;
}

describe("the purchase panel", () => {
  it("adds a code scanned twice as one line of 2, tells what stays owed and records it", async () => {
    const test = await shopWithSupplier([
      { id: "RICE", code: "6281000000017", name: "رز", unit: "كيلو", sell: 15000, buy: 10000 },
      { id: "OIL", code: "OIL-1", name: "زيت", sell: 20000, buy: 8000 },
    ]);
    let done = 0;
    rendered = await renderInDom(
      <WithProducts>
        {(products) => (
          <PurchaseForm
            supplier={SUPPLIER}
            products={products}
            dbCall={dbCall}
            notify={notify}
            onDone={() => (done += 1)}
          />
        )}
      </WithProducts>,
    );
    const panel = await waitFor(() =>
      rendered!.container.querySelector<HTMLElement>(".purchase-form"),
    );
    const search = inputLabelled(panel, "الصنف (اسم أو باركود)");
    for (let scan = 0; scan < 2; scan += 1) {
      await typeInto(search, "6281000000017");
      await pressKey(search, "Enter");
    }
    expect(panel.querySelectorAll("tbody tr")).toHaveLength(1);
    expect(panel.querySelector<HTMLInputElement>('[aria-label="كمية رز"]')!.value).toBe("2");
    expect(find(panel, ".panel-total", "قيمة التوريد")!.textContent).toContain("20,000 ل.س");

    await typeInto(search, "زي");
    await click(find(panel, ".offered-products button", "زيت")!);
    expect(search.value).toBe("");
    await typeInto(inputLabelled(panel, "المدفوع الآن"), "5000");
    expect(panel.querySelector(".owed-note")!.textContent).toBe(
      "يبقى له علينا 23,000 ل.س. الأصناف تدخل المخزون، وسعر شرائها يصير هذا السعر.",
    );

    await typeInto(inputLabelled(panel, "المدفوع الآن"), "30000");
    await click(buttonByText(panel, "تسجيل التوريد"));
    expect(notes).toEqual(["المدفوع أكثر من قيمة التوريد"]);
    expect(actionsSent(test, "recordPurchase")).toEqual([]);

    await click(buttonByText(panel, "مدفوع كله"));
    expect(panel.querySelector(".owed-note")!.textContent).toContain(
      "لا يبقى له شيء من هذا التوريد.",
    );
    await typeInto(inputLabelled(panel, "المدفوع الآن"), "5000");
    await click(buttonByText(panel, "تسجيل التوريد"));
    await waitFor(() => done === 1);
    expect(notes.at(-1)).toBe("سُجّل التوريد 1001 ودخل المخزون، وبقي له علينا 23,000 ل.س");
    expect(actionsSent(test, "recordPurchase")).toEqual([
      {
        supplier_id: "SUP1",
        lines: [
          { product_id: "RICE", qty: 2, cost: 10000, expiry_date: null },
          { product_id: "OIL", qty: 1, cost: 8000, expiry_date: null },
        ],
        paid: 5000,
        note: "",
      },
    ]);
    expect(await test.query("SELECT id, qty_milli FROM products WHERE id = 'RICE'")).toEqual([
      { id: "RICE", qty_milli: 2000 },
    ]);
  });

  it("records each line's expiry day, typed or picked from the calendar", async () => {
    const test = await shopWithSupplier([
      { id: "RICE", code: "R1", name: "رز", sell: 15000, buy: 10000 },
      { id: "OIL", code: "OIL-1", name: "زيت", sell: 20000, buy: 8000 },
    ]);
    rendered = await renderInDom(
      <WithProducts>
        {(products) => (
          <PurchaseForm
            supplier={SUPPLIER}
            products={products}
            dbCall={dbCall}
            notify={notify}
            onDone={() => {}}
          />
        )}
      </WithProducts>,
    );
    const panel = await waitFor(() =>
      rendered!.container.querySelector<HTMLElement>(".purchase-form"),
    );
    const search = inputLabelled(panel, "الصنف (اسم أو باركود)");
    for (const code of ["R1", "OIL-1"]) {
      await typeInto(search, code);
      await pressKey(search, "Enter");
    }
    const riceExpiry = panel.querySelector<HTMLInputElement>('[aria-label="صلاحية رز"]')!;
    await typeInto(riceExpiry, "٣١/١٢/٢٠٣٠");
    await click(panel.querySelector('[aria-label="التقويم: صلاحية زيت"]')!);
    const sheet = document.querySelector<HTMLElement>(".day-calendar")!;
    await click(sheet.querySelector('[aria-label="الشهر التالي"]')!);
    await click(find(sheet, ".day-calendar-day", "15")!);
    const picked = `${addMonths(localDateKey(new Date()), 1).slice(0, 8)}15`;
    expect(panel.querySelector<HTMLInputElement>('[aria-label="صلاحية زيت"]')!.value).toBe(
      picked.split("-").join("/"),
    );

    await click(buttonByText(panel, "تسجيل التوريد"));
    await waitFor(() => actionsSent(test, "recordPurchase").length === 1);
    expect(
      (actionsSent(test, "recordPurchase")[0] as { lines: unknown[] }).lines.map(
        (line) => (line as { expiry_date: string | null }).expiry_date,
      ),
    ).toEqual(["2030-12-31", picked]);
  });

  it.each([
    ["several products match", "ر", "اختر الصنف من القائمة"],
    ["nothing matches", "سكر", "لا صنف بهذا الاسم أو الرمز"],
  ])("Enter adds nothing when %s", async (_case, text, problem) => {
    await shopWithSupplier([
      { id: "RICE", code: "R1", name: "رز", sell: 15000 },
      { id: "BREAD", code: "B1", name: "خبز بر", sell: 2000 },
    ]);
    rendered = await renderInDom(
      <WithProducts>
        {(products) => (
          <PurchaseForm
            supplier={SUPPLIER}
            products={products}
            dbCall={dbCall}
            notify={notify}
            onDone={() => undefined}
          />
        )}
      </WithProducts>,
    );
    const panel = await waitFor(() =>
      rendered!.container.querySelector<HTMLElement>(".purchase-form"),
    );
    const search = inputLabelled(panel, "الصنف (اسم أو باركود)");
    await typeInto(search, text);
    await pressKey(search, "Enter");
    expect(notes).toEqual([problem]);
    expect(panel.textContent).toContain("ابحث عن صنف أو امسح باركوده لإضافته");
  });
});

describe("the number fields of the purchase and damage lines", () => {
  it.each(["purchase", "damage"] as const)(
    "keep the %s panel when a barcode or 1e308 lands in them, and say why",
    async (kind) => {
      await shopWithSupplier([{ id: "OIL", code: "OIL-1", name: "زيت", sell: 20000, buy: 8000 }]);
      rendered = await renderInDom(
        <WithProducts>
          {(products) =>
            kind === "purchase" ? (
              <PurchaseForm
                supplier={SUPPLIER}
                products={products}
                dbCall={dbCall}
                notify={notify}
                onDone={() => undefined}
              />
            ) : (
              <DamagesPanel
                supplier={SUPPLIER}
                products={products}
                dbCall={dbCall}
                notify={notify}
              />
            )
          }
        </WithProducts>,
      );
      const selector = kind === "purchase" ? ".purchase-form" : ".damages-panel";
      const panel = await waitFor(() => rendered!.container.querySelector<HTMLElement>(selector));
      const search = inputLabelled(panel, "(اسم أو باركود)");
      await typeInto(search, "OIL-1");
      await pressKey(search, "Enter");
      const fields = [
        panel.querySelector<HTMLInputElement>('[aria-label="كمية زيت"]')!,
        panel.querySelector<HTMLInputElement>('[aria-label="سعر زيت"]')!,
        ...(kind === "purchase" ? [inputLabelled(panel, "المدفوع الآن")] : []),
      ];
      for (const field of fields) {
        expect(await refusalsOf(field), field.getAttribute("aria-label") ?? "").toEqual(
          TOO_LARGE_THEN_TAKEN,
        );
        expect(rendered!.container.querySelector(selector)).not.toBeNull();
      }
      // Two at two pounds.
      expect(find(panel, "td", "4 ل.س")).not.toBeNull();
    },
  );
});

describe("the order panel", () => {
  /** Records what the page asks of the host shell. */
  function recordHostCommands() {
    const commands: unknown[] = [];
    window.webkit = {
      messageHandlers: {
        dafrelHost: {
          postMessage: async (message: unknown) => {
            commands.push(message);
            return JSON.stringify({ ok: true, value: null });
          },
        },
      },
    };
    return commands;
  }

  async function orderPanelFor(supplier: PanelSupplier) {
    const test = await shopWithSupplier([
      // After one delivered unit each: 2, 5 and 11 in stock against a threshold of 5.
      { id: "LOW", name: "سكر", unit: "كيلو", sell: 9000, qty: 1, min_qty: 5 },
      { id: "EDGE", name: "شاي", sell: 30000, qty: 4, min_qty: 5 },
      { id: "FULL", name: "ملح", sell: 2000, qty: 10, min_qty: 5 },
    ]);
    await test.call("db", {
      action: "recordPurchase",
      payload: {
        supplier_id: SUPPLIER.id,
        lines: ["LOW", "EDGE", "FULL"].map((product_id) => ({ product_id, qty: 1, cost: 1000 })),
        paid: 0,
      } as never,
    });
    rendered = await renderInDom(
      <SupplierOrderPanel
        supplier={supplier}
        shopName="مطعم الشام"
        dbCall={dbCall}
        notify={notify}
      />,
    );
    return waitFor(() => rendered!.container.querySelector<HTMLElement>(".supplier-order"));
  }

  it("suggests 8, 5 and 0 and hands the WhatsApp link to the host's open_url", async () => {
    const panel = await orderPanelFor(SUPPLIER);
    expect(
      ["سكر", "شاي", "ملح"].map(
        (name) => (panel.querySelector(`[aria-label="طلبية ${name}"]`) as HTMLInputElement).value,
      ),
    ).toEqual(["8", "5", ""]);
    expect(find(panel, "tr", "سكر")!.className).toBe("low-row");
    const message =
      "مرحبًا مؤسسة النور، طلبية من مطعم الشام:\n- سكر: 8 كيلو\n- شاي: 5 قطعة\nشكرًا لك.";
    expect(panel.querySelector(".order-message")!.textContent).toBe(message);

    const commands = recordHostCommands();
    await click(buttonByText(panel, "أرسل الطلبية على واتساب"));
    await waitFor(() => commands.length === 1);
    expect(commands).toEqual([
      { kind: "invoke", cmd: "open_url", args: { url: whatsappLink("963933000000", message) } },
    ]);
  });

  it("copies the message for pasting into a chat", async () => {
    const panel = await orderPanelFor(SUPPLIER);
    await click(buttonByText(panel, "نسخ النص"));
    await waitFor(() => notes.includes("نُسخت الطلبية: الصقها في المحادثة"));
    expect(await navigator.clipboard.readText()).toBe(
      "مرحبًا مؤسسة النور، طلبية من مطعم الشام:\n- سكر: 8 كيلو\n- شاي: 5 قطعة\nشكرًا لك.",
    );
  });

  it.each([
    ["no quantity", SUPPLIER, true, "اكتب كمية صنف واحد على الأقل"],
    ["no phone", { ...SUPPLIER, phone: " - " }, false, "أضف رقم هاتف المورد أولًا"],
  ])("with %s nothing is opened", async (_case, supplier, clear, problem) => {
    const panel = await orderPanelFor(supplier);
    if (clear) {
      for (const name of ["سكر", "شاي"]) {
        await typeInto(
          panel.querySelector(`[aria-label="طلبية ${name}"]`) as HTMLInputElement,
          "0",
        );
      }
      expect(panel.querySelector(".order-message")).toBeNull();
    }
    const commands = recordHostCommands();
    await click(buttonByText(panel, "أرسل الطلبية على واتساب"));
    expect(notes).toEqual([problem]);
    expect(commands).toEqual([]);
  });
});

describe("the damaged goods panel", () => {
  it("records damage off the supplier's account, lists it, and voids it with a reason", async () => {
    const test = await shopWithSupplier([
      { id: "MILK", name: "حليب", sell: 9000, buy: 6000, qty: 1 },
      { id: "CHEESE", name: "جبنة", unit: "كيلو", sell: 40000, buy: 30000, qty: 3 },
    ]);
    await test.call("db", {
      action: "recordPurchase",
      payload: {
        supplier_id: SUPPLIER.id,
        lines: [
          { product_id: "MILK", qty: 5, cost: 6000 },
          { product_id: "CHEESE", qty: 2, cost: 30000 },
        ],
        paid: 0,
      } as never,
    });
    rendered = await renderInDom(
      <>
        <WithProducts>
          {(products) => (
            <DamagesPanel supplier={SUPPLIER} products={products} dbCall={dbCall} notify={notify} />
          )}
        </WithProducts>
        <DialogHost />
      </>,
    );
    const panel = await waitFor(() =>
      rendered!.container.querySelector<HTMLElement>(".damages-panel"),
    );
    await waitFor(() => panel.textContent?.includes("لا تالف مسجَّل لهذا المورد."));

    const picks = await waitFor(() => {
      const found = [...panel.querySelectorAll(".quick-picks button")].map((b) => b.textContent);
      return found.length === 2 && found;
    });
    expect(picks).toEqual(["جبنة عندك 5", "حليب عندك 6"]);
    await click(find(panel, ".quick-picks button", "حليب")!);
    await typeInto(panel.querySelector<HTMLInputElement>('[aria-label="كمية حليب"]')!, "7");
    expect(find(panel, "td", "حليب")!.textContent).toContain("عندك 6 (أقل من التالف)");
    await typeInto(panel.querySelector<HTMLInputElement>('[aria-label="كمية حليب"]')!, "2");
    await typeInto(inputLabelled(panel, "ملاحظة (اختيارية)"), "انقطعت الكهرباء");
    expect(panel.textContent).toContain(
      "الأصناف تخرج من المخزون، و12,000 ل.س تنقص مما له علينا وتظهر في كشف حسابه.",
    );
    await click(buttonByText(panel, "تسجيل التالف"));

    const record = await waitFor(() => panel.querySelector<HTMLElement>(".damage-record"));
    expect(notes.at(-1)).toMatch(
      /^سُجّل التالف \d+ وخرج من المخزون، ونقص 12,000 ل.س مما له علينا$/,
    );
    expect(record.textContent).toContain("عوّضه المورد");
    expect(record.textContent).toContain("12,000 ل.س");
    expect(record.querySelector(".damage-items")!.textContent).toBe("حليب × 2 · انقطعت الكهرباء");
    expect(panel.querySelectorAll("tbody tr .icon-button")).toHaveLength(0);
    expect(await test.query("SELECT qty_milli FROM products WHERE id = 'MILK'")).toEqual([
      { qty_milli: 4000 },
    ]);
    // The figures on screen follow the stock the record moved.
    const pickTexts = () =>
      [...panel.querySelectorAll(".quick-picks button")].map((b) => b.textContent).join("|");
    await waitFor(() => pickTexts() === "جبنة عندك 5|حليب عندك 4");

    await click(buttonByText(record, "إلغاء"));
    const ask = await waitFor(() => document.querySelector<HTMLElement>(".ask-panel"));
    expect(ask.textContent).toMatch(/سبب إلغاء التالف \d+ \(تعود أصنافه إلى المخزون\)/);
    await typeInto(ask.querySelector("input")!, "عدّه خطأ");
    await click(buttonByText(ask, "موافق"));
    await waitFor(() => find(panel, ".damage-record", "ملغى: عدّه خطأ"));
    expect(notes.at(-1)).toMatch(/^أُلغي التالف \d+$/);
    expect(await test.query("SELECT qty_milli FROM products WHERE id = 'MILK'")).toEqual([
      { qty_milli: 6000 },
    ]);
    await waitFor(() => pickTexts() === "جبنة عندك 5|حليب عندك 6");
  });
});
