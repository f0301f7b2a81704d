// @vitest-environment happy-dom
import { act, useCallback, useEffect, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dbCall } from "../../boot/desktopCall";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import {
  buttonByText,
  click,
  pressKey,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";
import { RecipesScreen } from "./RecipesScreen";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

const notes: string[] = [];

/** The page as the root gives it: the products, reloaded on refreshAll, and a toast list. */
function Page() {
  const [products, setProducts] = useState<ProductRecord[]>([]);
  const refresh = useCallback(async () => setProducts(await dbCall("getProducts", {})), []);
  useEffect(() => {
    void refresh();
  }, [refresh]);
  return (
    <>
      <RecipesScreen
        products={products}
        roundingStep={0}
        notify={(text) => notes.push(text)}
        refreshAll={refresh}
        openPage={() => undefined}
        dbCall={dbCall}
      />
      <DialogHost />
    </>
  );
}

interface ProductFields {
  id: string;
  name: string;
  unit?: string;
  sell?: number;
  buy?: number;
  raw_material?: boolean;
  category?: string;
}

async function addProducts(test: BridgedBackend, products: ProductFields[]) {
  for (const product of products) {
    await test.call("db", {
      action: "insertProduct",
      payload: { unit: "قطعة", sell: 0, buy: 0, ...product } as never,
    });
  }
}

async function addRecipe(
  test: BridgedBackend,
  product_id: string,
  lines: Array<[string, number]>,
  target_markup_pct: number | null = null,
) {
  await test.call("db", {
    action: "saveRecipe",
    payload: {
      product_id,
      yield: 1,
      target_markup_pct,
      lines: lines.map(([ingredient_id, qty]) => ({ ingredient_id, qty })),
    } as never,
  });
}

async function openPage() {
  notes.length = 0;
  rendered = await renderInDom(<Page />);
  const container = rendered.container;
  await waitFor(() => container.querySelector(".recipes-page .ptab2"));
  return container;
}

async function openEditor(container: HTMLElement, name: string) {
  const opener = await waitFor(
    () => find(container, ".no-recipe button", name) ?? find(container, ".dish-row", name),
  );
  await click(opener);
  return waitFor(() => container.querySelector<HTMLElement>(".recipe-editor"));
}

async function choose(select: HTMLSelectElement, value: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
  await act(async () => {
    setValue.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

/** Adds a line with the ingredient and types the quantity in its entry unit. */
async function addLine(editor: HTMLElement, ingredientId: string, qty: string) {
  await click(buttonByText(editor, "مكوّن"));
  const lines = editor.querySelectorAll<HTMLElement>(".recipe-line");
  const line = lines[lines.length - 1];
  await choose(line.querySelector("select")!, ingredientId);
  await typeInto(line.querySelector<HTMLInputElement>("input")!, qty);
  return line;
}

const sentRecipes = (test: BridgedBackend) =>
  test.sent
    .map((call) => call.payload as { action?: string; payload?: unknown })
    .filter((call) => call.action === "saveRecipe")
    .map((call) => call.payload);

describe("the recipe editor", () => {
  it("takes a kilo ingredient in grams: 250 غرام is sent as 0.25 and costs a quarter", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "BURGER", name: "برغر", sell: 25000 },
      { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40000, raw_material: true },
    ]);
    const container = await openPage();
    const editor = await openEditor(container, "برغر");

    const line = await addLine(editor, "MEAT", "250");
    expect(line.textContent).toContain("الكمية (غرام)");
    expect(line.querySelector(".line-cost")!.textContent).toBe("10,000 ل.س · 40,000 ل.س للكيلو");
    await click(buttonByText(editor, "حفظ الوصفة"));

    await waitFor(() => container.querySelector(".recipe-editor") === null);
    expect(sentRecipes(test)).toEqual([
      {
        product_id: "BURGER",
        yield: 1,
        target_markup_pct: null,
        lines: [{ ingredient_id: "MEAT", qty: 0.25 }],
      },
    ]);
    expect(notes).toContain("حُفظت الوصفة: كلفة برغر 10,000 ل.س.");
    expect(await test.query("SELECT ingredient_id, qty_milli FROM recipe_lines")).toEqual([
      { ingredient_id: "MEAT", qty_milli: 250 },
    ]);
    expect(await test.query("SELECT cost_minor FROM products WHERE id = 'BURGER'")).toEqual([
      { cost_minor: 1000000 },
    ]);
  });

  it.each([
    ["a piece ingredient", "BREAD", "0.0004", "كمية خبز صغيرة جدًا. أقل كمية 0.001."],
    ["a kilo ingredient", "MEAT", "0.4", "كمية لحم صغيرة جدًا. أقل كمية 1 غرام."],
  ])("refuses a quantity of %s that rounds to nothing", async (_case, id, qty, problem) => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "BURGER", name: "برغر", sell: 25000 },
      { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40000, raw_material: true },
      { id: "BREAD", name: "خبز", buy: 500, raw_material: true },
    ]);
    const container = await openPage();
    const editor = await openEditor(container, "برغر");
    await addLine(editor, id, qty);
    await click(buttonByText(editor, "حفظ الوصفة"));
    await waitFor(() => notes.includes(problem));
    expect(sentRecipes(test)).toEqual([]);
    expect(container.querySelector(".recipe-editor")).not.toBeNull();
  });

  it("stays open when a barcode or 1e308 lands in any of its number fields, and says why", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "BURGER", name: "برغر", sell: 25000 },
      { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40000, raw_material: true },
    ]);
    const container = await openPage();
    const editor = await openEditor(container, "برغر");
    const line = await addLine(editor, "MEAT", "٢٥٠");
    expect(line.querySelector(".line-cost")!.textContent).toBe("10,000 ل.س · 40,000 ل.س للكيلو");

    const fields = {
      yield: inputLabelled(editor, "الوصفة تكفي لـ"),
      line: line.querySelector<HTMLInputElement>("input")!,
      price: inputLabelled(editor, "سعر البيع (ل.س)"),
      markup: inputLabelled(editor, "الربح المطلوب فوق الكلفة (%)"),
    };
    for (const [name, field] of Object.entries(fields)) {
      expect(await refusalsOf(field), name).toEqual(TOO_LARGE_THEN_TAKEN);
      expect(container.querySelector(".recipe-editor")).not.toBeNull();
    }
    // 2 g of a 40,000 kilo for a yield of 2: 40 pounds each.
    expect(editor.querySelector(".recipe-summary")!.textContent).toContain("40 ل.س");
  });

  it("never offers the dish itself nor what is made with it", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "BURGER", name: "برغر", sell: 25000 },
      { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40000, raw_material: true },
      { id: "SAUCE", name: "صلصة البرغر", unit: "كيلو", raw_material: true },
      { id: "PLATTER", name: "طبق مشكل", sell: 90000 },
      { id: "COLA", name: "كولا", sell: 5000, buy: 3000 },
    ]);
    // The sauce uses the burger, and the platter uses the sauce.
    await addRecipe(test, "SAUCE", [["BURGER", 1]]);
    await addRecipe(test, "PLATTER", [["SAUCE", 0.5]]);
    const container = await openPage();
    const editor = await openEditor(container, "برغر");
    await click(buttonByText(editor, "مكوّن"));

    const groups = [...editor.querySelectorAll("optgroup")].map((group) => [
      group.label,
      [...group.querySelectorAll("option")].map((option) => option.textContent),
    ]);
    expect(groups).toEqual([
      ["المواد الأولية", ["لحم"]],
      ["أصناف المحل", ["كولا"]],
    ]);
  });

  it("asks before Escape leaves a changed recipe, and leaves an unchanged one at once", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "BURGER", name: "برغر", sell: 25000 },
      { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40000, raw_material: true },
    ]);
    const container = await openPage();

    await openEditor(container, "برغر");
    await pressKey(window, "Escape");
    await waitFor(() => container.querySelector(".recipe-editor") === null);
    expect(document.querySelector(".confirm-panel")).toBeNull();

    const editor = await openEditor(container, "برغر");
    await typeInto(inputLabelled(editor, "الوصفة تكفي لـ"), "4");
    await pressKey(window, "Escape");
    const ask = await waitFor(() => document.querySelector<HTMLElement>(".confirm-panel"));
    expect(ask.querySelector("strong")!.textContent).toBe("الخروج دون حفظ الوصفة؟");
    expect(ask.textContent).toContain("تضيع التعديلات التي لم تُحفظ.");

    await click(buttonByText(ask, "تراجع"));
    await waitFor(() => document.querySelector(".confirm-panel") === null);
    expect(inputLabelled(editor, "الوصفة تكفي لـ").value).toBe("4");

    await pressKey(window, "Escape");
    await click(
      buttonByText(
        await waitFor(() => document.querySelector<HTMLElement>(".confirm-panel")),
        "خروج دون حفظ",
      ),
    );
    await waitFor(() => container.querySelector(".recipe-editor") === null);
    expect(sentRecipes(test)).toEqual([]);
  });
});

describe("the dishes list", () => {
  it("puts losses first with خسارة, then below target, unpriced, and the rest by Arabic name", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "OIL", name: "زيت", unit: "لتر", buy: 20000, raw_material: true },
      { id: "SALT", name: "ملح", raw_material: true },
      { id: "FRIES", name: "بطاطا", sell: 5000, category: "مقبلات" },
      { id: "RICE", name: "أرز", sell: 30000 },
      { id: "PEARS", name: "إجاص", sell: 30000 },
      { id: "EGGS", name: "بيض", sell: 12000 },
      { id: "SOUP", name: "شوربة", sell: 20000 },
      { id: "TEA", name: "شاي", sell: 2000 },
    ]);
    await addRecipe(test, "FRIES", [["OIL", 0.5]]); // costs 10,000, sells 5,000
    await addRecipe(test, "EGGS", [["OIL", 0.5]], 100); // 20% over cost, target 100%
    await addRecipe(test, "SOUP", [
      ["SALT", 1],
      ["OIL", 0.1],
    ]);
    await addRecipe(test, "RICE", [["OIL", 0.1]]);
    await addRecipe(test, "PEARS", [["OIL", 0.1]]);
    const container = await openPage();

    const rows = await waitFor(() => {
      const found = [...container.querySelectorAll(".dish-row")];
      return found.length === 5 && found;
    });
    expect(
      rows.map((row) => [
        row.querySelector("strong")!.textContent,
        row.querySelector(".status-chip")!.textContent,
      ]),
    ).toEqual([
      ["بطاطا", "خسارة"],
      ["بيض", "أقل من 100%"],
      ["شوربة", "مكوّن بلا سعر"],
      // Arabic collation, not code points, puts إ before أ here.
      ["إجاص", "تمام"],
      ["أرز", "تمام"],
    ]);
    expect(rows[0].querySelector(".cost-bar")!.className).toBe("cost-bar loss");
    // Twice its price: the bar is full and its words say the true share.
    expect(rows[0].textContent).toContain("الكلفة 200% من سعر البيع");
    expect(rows[0].querySelector<HTMLElement>(".cost-bar-track span")!.style.width).toBe("100%");
    expect(container.querySelector(".stock-hint")!.textContent).toBe(
      "طبقان ربحهما أقل مما حددته أو يخسران. تجدهما أول القائمة.",
    );
    expect(find(container, ".no-recipe", "بلا وصفة (1)")!.textContent).toContain("شاي");
  });
});

describe("the raw materials tab", () => {
  it("adds a material at the price of one unit, and a new price moves the dishes' costs", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await addProducts(test, [
      { id: "OIL", name: "زيت", unit: "لتر", buy: 20000, raw_material: true },
      { id: "FRIES", name: "بطاطا", sell: 15000 },
    ]);
    await addRecipe(test, "FRIES", [["OIL", 0.5]]);
    const container = await openPage();
    await click(buttonByText(container, "المواد الأولية"));
    const form = await waitFor(() => container.querySelector<HTMLElement>(".raw-form"));

    await typeInto(inputLabelled(form, "الاسم"), "دجاج");
    await typeInto(inputLabelled(form, "اشتريت"), "4");
    await typeInto(inputLabelled(form, "بسعر"), "100000");
    expect(form.querySelector(".derived-note")!.textContent).toBe("= 25,000 ل.س للكيلو");
    await click(buttonByText(form, "إضافة المادة"));
    await waitFor(() => find(container, ".raw-row", "دجاج"));
    expect(notes).toContain("أُضيفت دجاج");
    expect(
      await test.query(
        "SELECT unit, category, cost_minor, price_minor, extra_json FROM products WHERE name = 'دجاج'",
      ),
    ).toEqual([
      {
        unit: "كيلو",
        category: "مواد أولية",
        cost_minor: 2500000,
        price_minor: 0,
        extra_json: JSON.stringify({ raw_material: true }),
      },
    ]);

    const oil = find(container, ".raw-row", "زيت")!;
    expect(oil.textContent).toContain("في 1 وصفة");
    await click(buttonByText(oil, "سعر جديد"));
    await typeInto(inputLabelled(oil, "اشتريت"), "2");
    await typeInto(inputLabelled(oil, "بسعر"), "60000");
    await click(buttonByText(oil, "حفظ السعر"));
    await waitFor(() => notes.some((note) => note.startsWith("سعر زيت")));
    expect(notes).toContain(
      "سعر زيت الآن 30,000 ل.س للتر. تغيّرت كلفة صنف واحد: بطاطا 10,000 ل.س ← 15,000 ل.س",
    );
  });
});
