// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { forgetCarts } from "../pos/cartMemory";
import { AppRoot } from "../root/AppRoot";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  LOADED_WITHIN,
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
} from "../ui/testing/renderInDom";
import { refusalsOf, TOO_LARGE_THEN_TAKEN } from "../ui/testing/hostileNumbers";
import { dayText, endsAtOf, localDay } from "./offerDays";

let rendered: Rendered | null = null;
beforeEach(() => forgetCarts());
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

/** A shop whose backend clock agrees with the screen's today. */
async function shopWith(products: Array<Record<string, unknown>>) {
  const test = await bridgedShop();
  test.clock.now = Date.now();
  for (const product of products)
    await test.call("db", {
      action: "insertProduct",
      payload: { unit: "قطعة", qty: 50, ...product } as never,
    });
  return test;
}

async function openOffers() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".pos"));
  await click(find(container, ".nav-list button", "العروض")!);
  await waitFor(
    () =>
      container.querySelector(".offers-page") && !find(container, ".empty-state", "جارٍ التحميل"),
  );
  return container;
}

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const editor = (scope: ParentNode) => scope.querySelector<HTMLElement>(".offer-editor")!;
const sentAction = (call: { payload: unknown }) => (call.payload as { action?: string }).action;
const sent = (test: BridgedBackend, action: string) =>
  test.sent.filter((call) => sentAction(call) === action);

async function pick(scope: HTMLElement, placeholder: string, text: string) {
  await typeInto(
    scope.querySelector<HTMLInputElement>(`input[aria-label="${placeholder}"]`)!,
    text,
  );
  await click(await waitFor(() => find(scope, ".offer-pick", text)));
}

async function addOffer(test: BridgedBackend, offer: Record<string, unknown>) {
  return (await test.call("db", { action: "addOffer", payload: offer as never })) as { id: string };
}

describe("the offers list", () => {
  it("says it is loading until the offers come, that a failed read failed with a retry, and only then that there are none", async () => {
    const test = await shopWith([]);
    // Each held read waits here until the test lets it answer.
    const held: Array<() => void> = [];
    let failing = true;
    test.editAnswers(async (_op, payload, result) => {
      if ((payload as { action?: string }).action !== "getOffers") return result;
      await new Promise<void>((resolve) => held.push(resolve));
      return failing
        ? { ok: false, code: "INTERNAL", message: "حدث خطأ غير متوقع. لم تُحفظ العملية." }
        : result;
    });
    rendered = await renderInDom(<AppRoot boot={{ kind: "running" }} />);
    const container = rendered.container;
    await waitFor(() => container.querySelector(".pos"));
    await click(find(container, ".nav-list button", "العروض")!);
    const page = await waitFor(() => container.querySelector(".offers-page"));
    await waitFor(() => test.sent.some((call) => sentAction(call) === "getOffers"));
    expect(page.textContent).toContain("جارٍ التحميل…");
    expect(page.textContent).not.toContain("لا عروض الآن");

    await waitFor(() => held.length === 1, LOADED_WITHIN);
    held[0]();
    const failed = await waitFor(() => page.querySelector(".not-loaded"), LOADED_WITHIN);
    expect(failed.textContent).toContain("حدث خطأ غير متوقع. لم تُحفظ العملية.");
    expect(page.textContent).not.toContain("لا عروض الآن");

    failing = false;
    await click(buttonByText(failed, "أعد المحاولة"));
    await waitFor(() => test.sent.filter((call) => sentAction(call) === "getOffers").length === 2);
    expect(page.textContent).toContain("جارٍ التحميل…");
    await waitFor(() => held.length === 2, LOADED_WITHIN);
    held[1]();
    await waitFor(() => find(page, ".empty-state", "لا عروض الآن"), LOADED_WITHIN);
    expect(page.querySelector(".not-loaded")).toBeNull();
  });
});

describe("the offers editor", () => {
  it("refuses a combo of one product before sending anything", async () => {
    const test = await shopWith([{ id: "a", code: "a", name: "شاورما", sell: 20000 }]);
    const container = await openOffers();
    await click(buttonByText(container, "عرض جديد"));
    await click(buttonByText(editor(container), "مجموعة بسعر واحد"));
    await pick(editor(container), "أضف أصناف المجموعة", "شاورما");
    await click(
      find(editor(container), ".offer-pick", "شاورما") ??
        buttonByText(editor(container), "أضف العرض"),
    );
    await click(buttonByText(editor(container), "أضف العرض"));
    expect(toast(container)).toBe("اختر صنفين على الأقل");
    expect(sent(test, "addOffer")).toEqual([]);
  });

  it("previews no saving for a price not below today's, and shows the store's refusal", async () => {
    await shopWith([{ id: "a", code: "a", name: "كولا", sell: 5000 }]);
    const container = await openOffers();
    await click(buttonByText(container, "عرض جديد"));
    await pick(editor(container), "ابحث عن الصنف بالاسم", "كولا");
    await typeInto(inputLabelled(editor(container), "سعر العرض (ل.س)"), "5000");
    await waitFor(() => find(editor(container), ".offer-preview", "لا يوفّر شيئًا بأسعار اليوم"));
    expect(editor(container).querySelector(".offer-preview")!.textContent).toBe(
      "كولا بـ 5,000 ل.س بدل 5,000 ل.س · لا يوفّر شيئًا بأسعار اليوم",
    );
    await click(buttonByText(editor(container), "أضف العرض"));
    await waitFor(() => toast(container) === "سعر العرض ليس أقل من سعر كولا الآن");
    expect(editor(container)).not.toBeNull();
  });

  it("stays open when a barcode or 1e308 lands in any of its number fields, and says why", async () => {
    await shopWith([
      { id: "a", code: "a", name: "كولا", sell: 5000 },
      { id: "b", code: "b", name: "شيبس", sell: 3000 },
    ]);
    const container = await openOffers();
    await click(buttonByText(container, "عرض جديد"));
    const form = () => editor(container);
    const refuses = async (field: HTMLInputElement, name: string) => {
      expect(await refusalsOf(field), name).toEqual(TOO_LARGE_THEN_TAKEN);
      expect(container.querySelector(".offer-editor")).not.toBeNull();
    };
    const refusesLabelled = (label: string) => refuses(inputLabelled(form(), label), label);
    const pickProduct = async () => {
      if (form().querySelector('input[aria-label="ابحث عن الصنف بالاسم"]'))
        await pick(form(), "ابحث عن الصنف بالاسم", "كولا");
    };

    await pickProduct();
    await refusesLabelled("سعر العرض (ل.س)");
    await click(buttonByText(form(), "نسبة خصم"));
    await refusesLabelled("نسبة الخصم %");

    await click(buttonByText(form(), "عرض كمية"));
    await pickProduct();
    await refusesLabelled("الكمية");
    await refusesLabelled("بسعر (ل.س)");
    await click(buttonByText(form(), "اشترِ وخذ ببلاش"));
    await refusesLabelled("يشتري");
    await refusesLabelled("ويأخذ ببلاش");

    await click(buttonByText(form(), "مجموعة بسعر واحد"));
    await pick(form(), "أضف أصناف المجموعة", "كولا");
    await pick(form(), "أضف أصناف المجموعة", "شيبس");
    await refuses(form().querySelector<HTMLInputElement>('[aria-label="كمية كولا"]')!, "كولا");
    await refusesLabelled("سعر المجموعة (ل.س)");
    // Two colas and one bag of crisps at today's prices.
    expect(form().textContent).toContain("أسعارها العادية معًا 13,000 ل.س");

    await click(buttonByText(form(), "خصم على الفاتورة"));
    await refusesLabelled("إذا بلغت الفاتورة (ل.س)");
    await refusesLabelled("نسبة الخصم %");
    await click(buttonByText(form(), "مبلغ"));
    await refusesLabelled("مبلغ الخصم (ل.س)");
  });

  it("ends an offer whose last day is today at the next local midnight", async () => {
    const test = await shopWith([]);
    const container = await openOffers();
    await click(buttonByText(container, "عرض جديد"));
    await click(buttonByText(editor(container), "خصم على الفاتورة"));
    await typeInto(inputLabelled(editor(container), "نسبة الخصم %"), "10");
    const now = new Date();
    const today = localDay(now);
    const lastDay = inputLabelled(editor(container), "إلى يوم");
    const yesterday = localDay(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
    await typeInto(lastDay, yesterday.split("-").join("/"));
    expect(find(editor(container), ".field-refusal", "قبل أول يوم مسموح")).not.toBeNull();
    expect(find(editor(container), ".offer-note", "يبقى ساريًا حتى توقفه.")).not.toBeNull();
    await typeInto(lastDay, today.split("-").join("/"));
    await waitFor(() =>
      find(editor(container), ".offer-note", `يسري حتى آخر يوم ${dayText(today)}.`),
    );
    expect(find(editor(container), ".offer-note", "يبدأ الآن.")).not.toBeNull();
    await click(buttonByText(editor(container), "أضف العرض"));
    await waitFor(() => toast(container) === "أُضيف العرض: «خصم 10%»");
    const [stored] = await test.query<{ ends_at: string }>("SELECT ends_at FROM offers");
    expect(stored.ends_at).toBe(endsAtOf(today));
    await waitFor(() => find(container, ".offer-card", "خصم 10% على الفاتورة"));
    expect(find(container, ".offer-card", `حتى ${dayText(today)}`)).not.toBeNull();
  });

  it("replaces a running offer on edit: the old one stops now and moves to the past", async () => {
    const test = await shopWith([{ id: "a", code: "a", name: "كولا", sell: 5000 }]);
    const old = await addOffer(test, {
      kind: "price",
      name: "كولا خصم 10%",
      rule: { product_id: "a", percent: 10 },
    });
    const container = await openOffers();
    await click(buttonByText(find(container, ".offer-card", "كولا خصم 10%")!, "تعديل"));
    expect(find(editor(container), "h3", "تعديل «كولا خصم 10%»")).not.toBeNull();
    expect(buttonByText(editor(container), "عرض كمية").disabled).toBe(true);
    await typeInto(inputLabelled(editor(container), "نسبة الخصم %"), "20");
    await typeInto(inputLabelled(editor(container), "اسم العرض"), "كولا بخصم أكبر");
    await click(buttonByText(editor(container), "احفظ التعديل"));
    await waitFor(() => toast(container) === "عُدّل العرض: «كولا بخصم أكبر»");

    const rows = await test.query<{
      id: string;
      stopped_at: string | null;
      replaces: string | null;
    }>("SELECT id, stopped_at, replaces FROM offers ORDER BY rowid");
    expect(rows[0]).toMatchObject({ id: old.id });
    expect(rows[0].stopped_at).not.toBeNull();
    expect(rows[1]).toMatchObject({ replaces: old.id, stopped_at: null });
    await waitFor(() => find(container, ".offers-past summary", "عروض انتهت أو أُوقفت (1)"));
    expect(find(container, ".offers-past .offer-card", "أُوقف")).not.toBeNull();
    expect(find(container, ".offers-list .offer-card", "كولا: خصم 20%")).not.toBeNull();
  });

  it("writes a renamed product's new name and a removed product as removed", async () => {
    const test = await shopWith([
      { id: "a", code: "a", name: "شاورما", sell: 20000 },
      { id: "b", code: "b", name: "بطاطا", sell: 8000 },
    ]);
    await addOffer(test, {
      kind: "combo",
      name: "وجبة التوفير",
      rule: {
        items: [
          { product_id: "a", qty: 1 },
          { product_id: "b", qty: 2 },
        ],
        price: 30000,
      },
    });
    await test.call("db", {
      action: "updateProduct",
      payload: { id: "a", upd: { name: "شاورما دجاج" } } as never,
    });
    await test.call("db", { action: "deleteProduct", payload: { id: "b" } as never });
    const container = await openOffers();
    const shown = await waitFor(() => find(container, ".offer-card", "وجبة التوفير"));
    expect(shown.textContent).toContain("مجموعة: شاورما دجاج + 2 صنف محذوف بـ 30,000 ل.س");
  });
});
