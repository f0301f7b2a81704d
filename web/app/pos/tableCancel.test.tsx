// @vitest-environment happy-dom
import { expect, it } from "vitest";
import { bridgedShop, find, waitFor } from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";

const salesScreen = useSalesScreen();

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

  const container = await salesScreen.open();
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
