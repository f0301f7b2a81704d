// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgedShop, find, settleBridge, waitFor } from "../testing/desktopBackend";
import { loadShop } from "../testing/shopPanel";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { DollarRatePanel } from "./DollarRatePanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

async function openPanel(shopFields: Record<string, unknown> = {}) {
  const test = await bridgedShop();
  await test.call("db", {
    action: "insertProduct",
    payload: {
      id: "oil",
      code: "oil",
      name: "زيت",
      sell: 29000,
      buy: 20000,
      dollar_price: 2,
      qty: 5,
    },
  });
  if (Object.keys(shopFields).length > 0)
    await test.call("db", { action: "upsertShop", payload: shopFields });
  const notify = vi.fn();
  const refreshAll = vi.fn(async () => undefined);
  rendered = await renderInDom(
    <DollarRatePanel
      shop={await loadShop()}
      loaded
      token=""
      notify={notify}
      refreshAll={refreshAll}
    />,
  );
  return { test, container: rendered.container, notify, refreshAll };
}

const field = (scope: ParentNode, words: string) =>
  find(scope, "label", words)!.querySelector("input, select") as HTMLInputElement;
async function chooseStep(scope: ParentNode, step: number) {
  const select = field(scope, "تقريب سعر البيع") as unknown as HTMLSelectElement;
  await act(async () => {
    select.value = String(step);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}
const sellOf = async (test: Awaited<ReturnType<typeof bridgedShop>>) =>
  (
    await test.query<{ price_minor: number }>("SELECT price_minor FROM products WHERE id = 'oil'")
  )[0]!.price_minor / 100;

describe("the dollar rate panel", () => {
  it("previews and applies a new rate and step, repricing the dollar item", async () => {
    const { test, container, notify, refreshAll } = await openPanel();
    expect(field(container, "سعر الصرف").value).toBe("");
    expect(buttonByText(container, "معاينة التغييرات").disabled).toBe(true);

    await typeInto(field(container, "سعر الصرف"), "15000");
    await chooseStep(container, 500);
    expect(container.textContent).toContain(
      "مثال: لأقرب 500 ← 4,750 تصبح 5,000، و4,700 تصبح 4,500.",
    );
    await click(buttonByText(container, "معاينة التغييرات"));
    await waitFor(() => container.querySelector(".dollar-preview"));
    expect(container.querySelector(".dollar-preview")!.textContent).toBe(
      "سيتغيّر سعر صنف واحد:زيت (2$): 29,000 ل.س ← 30,000 ل.س",
    );
    expect(await sellOf(test)).toBe(29000);

    await chooseStep(container, 1000);
    expect(container.querySelector(".dollar-preview")).toBeNull();
    await chooseStep(container, 500);
    await click(buttonByText(container, "تطبيق"));
    await waitFor(() => refreshAll.mock.calls.length === 1);
    expect(notify).toHaveBeenCalledWith("تحدّثت أسعار صنف واحد بسعر الصرف الجديد", "ok");
    expect(await sellOf(test)).toBe(30000);
    expect(await test.call("db", { action: "getShop" })).toMatchObject({
      exchange_rate: 15000,
      price_rounding_step: 500,
    });
  });

  it("offers to apply only a rate or step other than the stored one", async () => {
    const { container } = await openPanel({ exchange_rate: 15000, price_rounding_step: 500 });
    expect(field(container, "سعر الصرف").value).toBe("15000");
    expect(buttonByText(container, "تطبيق").disabled).toBe(true);
    await chooseStep(container, 250);
    expect(buttonByText(container, "تطبيق").disabled).toBe(false);
  });

  it("shows the backend's refusal of a rate of 1 and saves it without repricing", async () => {
    const { test, container, notify } = await openPanel();
    await typeInto(field(container, "سعر الصرف"), "1");
    await click(buttonByText(container, "معاينة التغييرات"));
    await waitFor(() => notify.mock.calls.length === 1);
    expect(notify).toHaveBeenCalledWith("اكتب سعر صرف صحيحًا", "err");

    await click(buttonByText(container, "تطبيق"));
    await waitFor(() => notify.mock.calls.length === 2);
    expect(notify).toHaveBeenLastCalledWith("حُفظ سعر الصرف", "ok");
    expect(await sellOf(test)).toBe(29000);
  });
});
