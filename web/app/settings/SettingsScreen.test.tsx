// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { AppRoot } from "../root/AppRoot";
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
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const actionsSent = (test: BridgedBackend, action: string) =>
  test.sent.filter((call) => (call.payload as { action?: string } | null)?.action === action);
const shopOf = (test: BridgedBackend) =>
  test.call("db", { action: "getShop" }) as Promise<Record<string, unknown>>;

async function openSettings() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(() => container.querySelector(".pos"));
  await click(find(container, ".nav-list button", "الإعدادات")!);
  await waitFor(() => container.querySelector(".settings-page"));
  await settleBridge();
  return container;
}

async function reloadData(test: BridgedBackend) {
  const before = actionsSent(test, "getShop").length;
  window.dispatchEvent(new Event("dafrel:sales-changed"));
  await waitFor(() => actionsSent(test, "getShop").length > before, 10000);
  await settleBridge();
}

describe("the settings page", () => {
  it("saves the form without the rate or rounding step, even with another rate typed, and reads it back", async () => {
    const test = await bridgedShop();
    await test.call("db", {
      action: "upsertShop",
      payload: { exchange_rate: 15000, price_rounding_step: 500 },
    });
    const container = await openSettings();
    await typeInto(inputLabelled(container, "اسم"), "بقالة الحي");
    await typeInto(inputLabelled(container, "الهاتف"), "0933111222");
    // The hours are typed as people do; they are kept as "HH:MM", as the business day reads them.
    await typeInto(inputLabelled(container, "بداية العمل"), "٩");
    await typeInto(inputLabelled(container, "نهاية العمل"), "2300");
    await typeInto(inputLabelled(container, "أيام العمل"), "السبت - الخميس");
    // Unsaved values in the dollar panel stay out of the form's save.
    await typeInto(inputLabelled(container, "سعر الصرف"), "20000");
    expect(container.textContent).toContain("الساعة 04:00، في منتصف ساعات الإغلاق");
    await typeInto(inputLabelled(container, "نهاية العمل"), "");
    expect(container.textContent).toContain("الساعة 04:00، لأن أوقات العمل غير مكتوبة");
    await typeInto(inputLabelled(container, "نهاية العمل"), "2:0");
    expect(container.textContent).toContain("الساعة 05:30، في منتصف ساعات الإغلاق");
    // A text that is no time is refused under its field and the last time stays.
    await typeInto(inputLabelled(container, "نهاية العمل"), "26:00");
    expect(container.textContent).toContain("ليس وقتًا");
    expect(container.textContent).toContain("الساعة 05:30، في منتصف ساعات الإغلاق");

    await click(buttonByText(container, "حفظ"));
    await waitFor(() => toast(container) === "تم حفظ الإعدادات");
    const [upsert] = actionsSent(test, "upsertShop").slice(-1);
    const payload = (upsert.payload as { payload: Record<string, unknown> }).payload;
    expect(payload).not.toHaveProperty("exchange_rate");
    expect(payload).not.toHaveProperty("price_rounding_step");
    expect(await shopOf(test)).toMatchObject({
      name: "بقالة الحي",
      phone: "0933111222",
      working_hours_start: "09:00",
      working_hours_end: "02:00",
      working_days: "السبت - الخميس",
      exchange_rate: 15000,
      price_rounding_step: 500,
    });
  });

  it("keeps typed values over a reload of the same shop, and takes a changed shop", async () => {
    const test = await bridgedShop();
    const container = await openSettings();
    await typeInto(inputLabelled(container, "الهاتف"), "0999");

    await reloadData(test);
    expect(inputLabelled(container, "الهاتف").value).toBe("0999");

    await test.call("db", { action: "upsertShop", payload: { address: "حلب" } });
    await reloadData(test);
    await waitFor(() => inputLabelled(container, "العنوان").value === "حلب", 10000);
    expect(inputLabelled(container, "الهاتف").value).not.toBe("0999");
  }, 40000);

  it("shows the save's refusal and keeps the typed values", async () => {
    const test = await bridgedShop();
    const container = await openSettings();
    test.editAnswers((op, _payload, answer) =>
      op === "db" && answer.ok && JSON.stringify(_payload).includes("upsertShop")
        ? { ok: false, code: "INTERNAL", message: "تعذّر الحفظ هنا" }
        : answer,
    );
    await typeInto(inputLabelled(container, "العنوان"), "دمشق");
    await click(buttonByText(container, "حفظ"));
    await waitFor(() => toast(container) === "تعذّر الحفظ هنا");
    expect(inputLabelled(container, "العنوان").value).toBe("دمشق");
  });

  it.each([
    ["restaurant" as const, ["شاشة المطبخ", "الطاولات وأجهزة الويتر"]],
    ["retail" as const, []],
  ])("for a stored %s type shows the panels %j before the import", async (type, titles) => {
    await bridgedShop({ business_type: type });
    const container = await openSettings();
    const headings = [...container.querySelectorAll(".settings-page h2")].map(
      (heading) => heading.textContent,
    );
    expect(
      headings.filter((text) => text === "شاشة المطبخ" || text === "الطاولات وأجهزة الويتر"),
    ).toEqual(titles);
    const importAt = container.innerHTML.indexOf("import-panel");
    for (const title of titles) expect(container.innerHTML.indexOf(title)).toBeLessThan(importAt);
  });
});
