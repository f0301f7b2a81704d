// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, it } from "vitest";
import { AppRoot } from "../root/AppRoot";
import { bridgedShop, find, settleBridge, waitFor } from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { forgetCarts } from "./cartMemory";

let rendered: Rendered | null = null;
beforeEach(() => {
  forgetCarts();
  window.localStorage.clear();
});
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
});

it("refuses to cancel a table a waiter sent a round to since the desk read it, and says so", async () => {
  const test = await bridgedShop({ business_type: "restaurant", table_count: 4 });
  await test.call("db", {
    action: "insertProduct",
    payload: { id: "f", code: "f", name: "فلافل", sell: 5000, qty: 0, unit: "قطعة" } as never,
  });
  const round = (request_id: string) =>
    test.call("db", {
      action: "sendTableOrder",
      payload: { table_no: 2, lines: [{ product_id: "f", qty: 1 }], request_id },
    });
  await round("desk-read-round-1");

  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  const waiting = await waitFor(() => find(container, ".pos-table", "طاولة 2"));
  await click(waiting.querySelector(".pos-table-cancel")!);
  const confirm = await waitFor(() => container.querySelector<HTMLElement>(".confirm-panel"));
  // The waiter's round lands while the cashier reads the question.
  await round("waiter-round-after-read");
  await click(buttonByText(confirm, "إلغاء الطلب"));
  await waitFor(
    () =>
      container.querySelector(".toast")?.textContent ===
      "أرسل الويتر طلبًا جديدًا لطاولة 2. افتحها من جديد وراجعها ثم ألغِها",
  );
  expect(
    await test.query("SELECT status, rounds, version FROM table_orders WHERE table_no = 2"),
  ).toEqual([{ status: "open", rounds: 2, version: 2 }]);
});
