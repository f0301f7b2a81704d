// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { dbCall } from "../../boot/desktopCall";
import { salePayload } from "../../test/postingFixture";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  inputLabelled,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { Toast } from "../ui/Toast";
import { useToast } from "../ui/useToast";
import {
  buttonByText,
  click,
  renderInDom,
  type Rendered,
  typeInto,
} from "../ui/testing/renderInDom";
import { CashDrawerPanel } from "./CashDrawerPanel";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

function Host() {
  const { toast, notify } = useToast();
  return (
    <>
      <CashDrawerPanel refreshKey={0} dbCall={dbCall} notify={notify} />
      <Toast toast={toast} />
      <DialogHost />
    </>
  );
}

const db = (test: BridgedBackend, action: string, payload: unknown) =>
  test.call("db", { action: action as never, payload: payload as never });

/** The owner takes a debt payment of 5,000; the cashier Reem sells 3,000 in cash. */
async function shopWithCash() {
  const test = await bridgedShop();
  const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
  await db(test, "insertProduct", { id: "P1", code: "p1", name: "شاي", sell: 3000, unit: "قطعة" });
  await db(test, "insertClient", { id: "CL1", name: "أبو علي" });
  await db(test, "insertDebtTxn", { client_id: "CL1", type: "payment", amount: 5000 });
  await test.call("auth.logout", {});
  await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
  const at = new Date(test.clock.now).toISOString();
  await db(
    test,
    "completeSaleFast",
    salePayload("INV-1", [{ product_id: "P1", name: "شاي", qty: 1, price: 3000 }], {
      created_at: at,
    }),
  );
  await test.call("auth.logout", {});
  await test.call("auth.login", { user_id: test.ownerId, pin: "1234" });
  return test;
}

async function openPanel() {
  rendered = await renderInDom(<Host />);
  const container = rendered.container;
  await waitFor(() => container.querySelector(".drawer-head"));
  return container;
}

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const counts = (test: BridgedBackend) =>
  test.query<{ counted_minor: number; float_left_minor: number; expected_minor: number }>(
    "SELECT counted_minor, float_left_minor, expected_minor FROM drawer_counts",
  );

describe("the cash drawer panel", () => {
  it("shows the expected cash by user, counts the drawer after a four-line confirmation and reloads", async () => {
    const test = await shopWithCash();
    const container = await openPanel();
    expect(container.textContent).not.toContain("جارٍ الحساب…");
    expect(container.querySelector(".drawer-head strong")?.textContent).toBe("8,000 ل.س");
    expect(container.querySelector(".drawer-head small")?.textContent).toMatch(
      /^منذ بداية اليوم، .+ \(لم يُعدّ الصندوق بعد\)$/,
    );
    const rows = [...container.querySelectorAll(".drawer-users tbody tr")].map((row) =>
      [...row.querySelectorAll("td")].map((cell) => cell.textContent),
    );
    expect(rows).toEqual([
      ["سامر", "—", "5,000 ل.س", "—", "—", "5,000 ل.س"],
      ["ريم", "3,000 ل.س", "—", "—", "—", "3,000 ل.س"],
    ]);

    await click(buttonByText(container, "عدّ الصندوق"));
    const holder = inputLabelled(container, "يسلّمه") as unknown as HTMLSelectElement;
    expect(holder.selectedOptions[0].textContent).toBe("ريم");
    expect([...holder.options].map((option) => option.textContent)).toEqual([
      "سامر (صاحب المحل)",
      "ريم",
    ]);
    expect(container.querySelector(".drawer-status")).toBeNull();
    await typeInto(inputLabelled(container, "عددت في الصندوق"), "7990");
    expect(container.querySelector(".drawer-status")?.className).toContain("short");
    expect(container.querySelector(".drawer-status")?.textContent).toBe(
      "عجز 10 ل.س · تأخذ 7,990 ل.س",
    );
    // A float above the count is not "تأخذ 0".
    await typeInto(inputLabelled(container, "تترك فيه فكّة"), "9000");
    expect(container.querySelector(".drawer-status")?.textContent).toBe(
      "عجز 10 ل.س · الفكّة أكثر مما عددت",
    );
    await typeInto(inputLabelled(container, "تترك فيه فكّة"), "500");
    await typeInto(inputLabelled(container, "ملاحظة"), "آخر الوردية");

    await click(buttonByText(container, "سجّل العدّ"));
    const question = await waitFor(() => document.querySelector(".confirm-panel"));
    const text = question.textContent ?? "";
    for (const line of [
      "تسجيل عدّ الصندوق (يسلّمه ريم)؟",
      "المتوقع 8,000 ل.س · عددت 7,990 ل.س · عجز 10 ل.س.",
      "تأخذ 7,490 ل.س، وتبقى فيه فكّة 500 ل.س.",
      "العدّ لا يُعدَّل بعد حفظه.",
    ])
      expect(text).toContain(line);
    await click(buttonByText(document.body, "تراجع"));
    await settleBridge();
    expect(await counts(test)).toEqual([]);

    await click(buttonByText(container, "سجّل العدّ"));
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "سجّل العدّ")));
    await waitFor(() => toast(container) === "سُجّل العدّ: عجز 10 ل.س على ريم");
    expect(await counts(test)).toEqual([
      { counted_minor: 799000, float_left_minor: 50000, expected_minor: 800000 },
    ]);
    await waitFor(() => container.querySelector(".drawer-head strong")?.textContent === "500 ل.س");
    expect(container.querySelector(".drawer-count-form")).toBeNull();
    expect(container.querySelector(".drawer-head small")?.textContent).toMatch(
      /^منذ آخر عدّ: .+ · بقيت فيه فكّة 500 ل.س$/,
    );
    expect(container.textContent).toContain("لا حركة نقدية بعد في هذه الفترة.");
    const listed = [...container.querySelectorAll(".drawer-counts tbody td")].map(
      (cell) => cell.textContent,
    );
    expect(listed.slice(1)).toEqual(["ريم", "8,000 ل.س", "7,990 ل.س", "−10 ل.س", "7,490 ل.س"]);
    expect(listed[0]).toContain("آخر الوردية");
  });

  it.each([
    ["no count", "", "", "اكتب ما عددته في الصندوق"],
    ["a negative count", "-5", "", "اكتب ما عددته في الصندوق"],
    ["a float above the count", "100", "150", "لا يمكن أن تترك في الصندوق أكثر مما عددت فيه"],
  ])("refuses %s before asking", async (_label, counted, float, message) => {
    const test = await shopWithCash();
    const container = await openPanel();
    await click(buttonByText(container, "عدّ الصندوق"));
    await typeInto(inputLabelled(container, "عددت في الصندوق"), counted);
    await typeInto(inputLabelled(container, "تترك فيه فكّة"), float);
    await click(buttonByText(container, "سجّل العدّ"));
    await waitFor(() => toast(container) === message);
    expect(document.querySelector(".confirm-panel")).toBeNull();
    expect(await counts(test)).toEqual([]);
  });

  it("says a matching drawer matches, and shows why a count or a load fails", async () => {
    const test = await shopWithCash();
    const container = await openPanel();
    await click(buttonByText(container, "عدّ الصندوق"));
    await typeInto(inputLabelled(container, "عددت في الصندوق"), "8000");
    expect(container.querySelector(".drawer-status")?.className).toContain("ok");
    await click(buttonByText(container, "سجّل العدّ"));
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "سجّل العدّ")));
    await waitFor(() => toast(container) === "سُجّل العدّ: الصندوق مطابق");

    await click(buttonByText(container, "عدّ الصندوق"));
    await typeInto(inputLabelled(container, "عددت في الصندوق"), "0");
    await test.call("auth.logout", {});
    await click(buttonByText(container, "سجّل العدّ"));
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "سجّل العدّ")));
    await waitFor(() => toast(container) === "سجّل الدخول أولًا");
    expect(container.querySelector(".toast")?.className).toContain("err");
    expect(container.querySelector(".drawer-count-form")).not.toBeNull();

    await rendered!.unmount();
    rendered = await renderInDom(<Host />);
    await waitFor(() => find(rendered!.container, ".cash-drawer", "سجّل الدخول أولًا"));
  });

  it("switches to a linked till, closing the count form, with that till's own figures and counts", async () => {
    const test = await shopWithCash();
    await test.query(
      `INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no)
       VALUES ('D3', 'كاشير الباب', 'cashier', 'h3', '2026-03-01T08:00:00.000Z', 3)`,
    );
    const container = await openPanel();
    await click(buttonByText(container, "عدّ الصندوق"));
    await typeInto(inputLabelled(container, "عددت في الصندوق"), "8000");
    await typeInto(inputLabelled(container, "تترك فيه فكّة"), "500");
    await click(buttonByText(container, "سجّل العدّ"));
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "سجّل العدّ")));
    await waitFor(() => container.querySelector(".drawer-head strong")?.textContent === "500 ل.س");
    expect(container.querySelector(".drawer-counts")).not.toBeNull();

    await click(buttonByText(container, "عدّ الصندوق"));
    const device = inputLabelled(container, "الجهاز") as unknown as HTMLSelectElement;
    expect([...device.options].map((option) => option.textContent)).toEqual([
      "الجهاز الرئيسي",
      "كاشير الباب",
    ]);
    const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
    await act(async () => {
      setValue.call(device, "3");
      device.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(container.querySelector(".drawer-count-form")).toBeNull();
    await waitFor(() =>
      test.sent.some((call) => JSON.stringify(call.payload).includes('"device_no":3')),
    );
    await waitFor(() => container.querySelector(".drawer-head strong")?.textContent === "0 ل.س");
    expect(container.querySelector(".drawer-counts")).toBeNull();
    expect(container.querySelector(".drawer-head small")?.textContent).toContain(
      "لم يُعدّ الصندوق بعد",
    );
    expect(container.textContent).toContain("لا حركة نقدية بعد في هذه الفترة.");
  });
});
