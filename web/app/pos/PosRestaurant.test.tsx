// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AppRoot } from "../root/AppRoot";
import {
  type BridgedBackend,
  bridgedShop,
  find,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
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

async function restaurant(tableCount: number): Promise<BridgedBackend> {
  const test = await bridgedShop({
    business_type: "restaurant",
    shop_name: "مطعم الياسمين",
    table_count: tableCount,
  });
  await test.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
  await test.call("db", {
    action: "insertProduct",
    payload: { id: "f", code: "f", name: "فلافل", sell: 5000, qty: 0, unit: "قطعة" } as never,
  });
  return test;
}

async function openSales() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  const container = rendered.container;
  await waitFor(
    () => container.querySelector(".pos .pos-tile") && find(container, ".pos-order", "صالة"),
  );
  return container;
}

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const title = (scope: ParentNode) => scope.querySelector(".pos-cart h2")?.textContent ?? "";

describe("a restaurant's tables on the sales screen", () => {
  it("sends a round to a free table, brings the table back from the strip and pays it with its order number", async () => {
    const test = await restaurant(6);
    const container = await openSales();
    expect(title(container)).toBe("طلب جديد");

    await click(buttonByText(container, "صالة"));
    const free = container.querySelector(".pos-free-tables")!;
    expect([...free.querySelectorAll("button")].map((button) => button.textContent)).toEqual([
      "1",
      "2",
      "3",
      "4",
      "5",
      "6",
    ]);
    await click(buttonByText(free as HTMLElement, "3"));
    expect(title(container)).toBe("طاولة 3");

    await click(find(container, ".pos-tile", "فلافل")!);
    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (1)"));
    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => toast(container) === "طاولة 3: أُرسل إلى المطبخ");
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);

    const waiting = await waitFor(() => find(container, ".pos-table", "طاولة 3"));
    expect(waiting.textContent).toContain("10,000 ل.س");
    expect(waiting.textContent).toContain("طلب 1");
    await click(waiting.querySelector(".pos-table-pick")!);
    await waitFor(() => toast(container) === "طاولة 3: راجع الطلب ثم ادفع");
    expect(title(container)).toBe("طاولة 3 · طلب 1");
    expect(find(container, ".pos-ln", "فلافل")?.querySelector(".pos-ln-count")?.textContent).toBe(
      "2",
    );

    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (1)"));
    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => toast(container).startsWith("طلب 1 · تم حفظ الفاتورة INV-"));

    const [invoice] = await test.query<{ total_minor: number; extra: string }>(
      "SELECT total_minor, extra_json AS extra FROM invoices",
    );
    expect(invoice.total_minor).toBe(1500000);
    expect(JSON.parse(invoice.extra)).toMatchObject({
      order_no: 1,
      order_type: "dine_in",
      table_no: 3,
    });
    const orders = await test.query<{ status: string; rounds: number }>(
      "SELECT status, rounds FROM table_orders",
    );
    expect(orders).toEqual([{ status: "paid", rounds: 2 }]);
    await waitFor(() => container.querySelector(".pos-table") === null);
  });

  it("sells takeaway with the chosen order type remembered on the device", async () => {
    const test = await restaurant(6);
    const container = await openSales();
    await click(buttonByText(container, "سفري"));
    expect(window.localStorage.getItem("dafrel.orderType")).toBe("takeaway");
    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => container.querySelector(".pos-ln"));
    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => toast(container).startsWith("طلب 1 · تم حفظ الفاتورة"));
    const [invoice] = await test.query<{ extra: string }>(
      "SELECT extra_json AS extra FROM invoices",
    );
    expect(JSON.parse(invoice.extra)).toMatchObject({ order_type: "takeaway", order_no: 1 });
  });

  it("sends an owner without a table count to the settings for table numbers", async () => {
    await restaurant(0);
    const container = await openSales();
    await click(buttonByText(container, "صالة"));
    expect(container.querySelector(".pos-free-tables")).toBeNull();
    await click(buttonByText(container, "لطلب برقم طاولة: اكتب عدد الطاولات في الإعدادات"));
    await waitFor(() => container.querySelector(".page-content .settings-page"));
  });
});
