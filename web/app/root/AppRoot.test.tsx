// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoiceCode } from "../../domain/sales/invoiceCode";
import {
  bridgedShop,
  find,
  holdReads,
  LOADED_WITHIN,
  settleBridge,
  waitFor,
} from "../testing/desktopBackend";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { buttonByText, click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { AppRoot } from "./AppRoot";
import { resetKitchenAutoOpen } from "./kitchenAutoOpen";
import { takePendingInvoiceCode } from "./pendingInvoiceCode";

let rendered: Rendered | null = null;
beforeEach(() => resetKitchenAutoOpen());
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  delete window.dafrelKitchen;
  takePendingInvoiceCode();
});

async function showRoot() {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
  return rendered.container;
}

const navLabels = (scope: ParentNode) =>
  [...scope.querySelectorAll(".nav-list button")].map((button) => button.textContent);
const calls = (test: { sent: Array<{ op: string; payload: unknown }> }, action: string) =>
  test.sent.filter(
    (call) => call.op === "db" && (call.payload as { action: string }).action === action,
  );

async function writeShop(test: Awaited<ReturnType<typeof bridgedShop>>, shop: object | null) {
  if (shop === null)
    await test.driver.invoke("db_run", {
      sql: "DELETE FROM settings WHERE key = 'shop'",
      params: [],
    });
  else
    await test.driver.invoke("db_run", {
      sql: "UPDATE settings SET value_json = ? WHERE key = 'shop'",
      params: [JSON.stringify(shop)],
    });
}

describe("signed in", () => {
  it("shows the owner's frame on the sales page, loads the data, and signs out to the PIN pad", async () => {
    const test = await bridgedShop();
    const container = await showRoot();
    await waitFor(() => container.querySelector(".app-shell.pos-mode .pos"));
    await waitFor(() => find(container, ".brand strong", "بقالة الأمل"));
    expect(navLabels(container)).toEqual([
      "البيع",
      "المنتجات",
      "العروض",
      "الفواتير",
      "العملاء",
      "المصاريف",
      "التقارير",
      "الحسابات",
      "الإعدادات",
    ]);
    expect(container.querySelector(".brand small")?.textContent).toBe("محل تجاري");
    expect(calls(test, "listInvoices").map((call) => call.payload)).toEqual([
      { action: "listInvoices", payload: { limit: 200, today: true } },
    ]);

    await click(find(container, ".nav-list button", "العملاء")!);
    await waitFor(() => find(container, ".page-content .clients-page h2", "العملاء والموردين"));
    expect(container.querySelector(".app-shell")?.classList.contains("pos-mode")).toBe(false);

    await click(buttonByText(container, "خروج"));
    await waitFor(() => container.querySelector(".pin-pad"));
    expect(test.sent.some((call) => call.op === "auth.logout")).toBe(true);
  });

  it("shows no page until the shop's data first came: loading, then a failed load with a retry", async () => {
    const test = await bridgedShop();
    const reads = holdReads(test, "getProducts");
    const container = await showRoot();
    const content = await waitFor(() => container.querySelector(".page-content"));
    await waitFor(() => calls(test, "getProducts").length === 1);
    // The page's name for a screen reader, then only the loading words.
    expect([...content.children].map((child) => child.textContent)).toEqual([
      "البيع",
      "جارٍ التحميل…",
    ]);

    await reads.answer(1);
    const failed = await waitFor(() => content.querySelector(".not-loaded"), LOADED_WITHIN);
    expect(failed.textContent).toContain("حدث خطأ غير متوقع. لم تُحفظ العملية.");
    expect(content.querySelector(".pos")).toBeNull();

    reads.failing = false;
    await click(buttonByText(failed, "أعد المحاولة"));
    await waitFor(() => calls(test, "getProducts").length === 2);
    await reads.answer(2);
    await waitFor(() => content.querySelector(".pos"), LOADED_WITHIN);
  });

  it("opens each page at its top, wherever the last one was scrolled", async () => {
    await bridgedShop();
    const container = await showRoot();
    await waitFor(() => container.querySelector(".app-shell.pos-mode .pos"));
    for (const label of ["المنتجات", "العملاء", "الإعدادات"]) {
      window.scrollTo(0, 900);
      expect(window.scrollY).toBe(900);
      await click(find(container, ".nav-list button", label)!);
      expect(window.scrollY).toBe(0);
    }
  });

  it("opens the add form from the empty sales page's first-product button", async () => {
    await bridgedShop();
    const container = await showRoot();
    await click(await waitFor(() => find(container, ".pos button", "أضف أول صنف")));
    await waitFor(() => container.querySelector(".product-page form.product-form"));
    const lit = container.querySelector('.product-page [role="tab"][aria-selected="true"]');
    expect(lit?.textContent?.trim()).toBe("إضافة");
  });

  it("offers a cashier only sales and invoices", async () => {
    const test = await bridgedShop();
    const cashier = await test.call("auth.addCashier", { name: "رنا", pin: "4321" });
    await test.call("auth.logout", {});
    await test.call("auth.login", { user_id: cashier.id, pin: "4321" });
    const container = await showRoot();
    await waitFor(() => container.querySelector(".pos"));
    expect(navLabels(container)).toEqual(["البيع", "الفواتير"]);
    expect(find(container, ".pos-who", "الكاشير: رنا")).not.toBeNull();
  });

  it("asks an owner the shop kind until one is picked, saving only that change", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await writeShop(test, { name: "مطعم الياسمين", business_type: "restaurant", phone: "0999" });
    const container = await showRoot();
    const modal = await waitFor(() => document.querySelector<HTMLElement>(".kind-panel"));
    expect(modal.querySelector("button.on")?.textContent).toBe("مطعم أو كافيه");

    await click(buttonByText(modal, "مطعم أو كافيه"));
    await waitFor(() => document.querySelector(".kind-panel") === null);
    expect(calls(test, "upsertShop").map((call) => call.payload)).toEqual([
      { action: "upsertShop", payload: { business_type: "restaurant", kind_chosen: true } },
    ]);
    const [row] = await test.query<{ value_json: string }>(
      "SELECT value_json FROM settings WHERE key = 'shop'",
    );
    expect(JSON.parse(row.value_json)).toEqual({
      name: "مطعم الياسمين",
      business_type: "restaurant",
      phone: "0999",
      kind_chosen: true,
    });
    expect(navLabels(container)).toContain("المنيو");
  });

  it("works with a fallback retail shop when none is stored", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await writeShop(test, null);
    const container = await showRoot();
    await waitFor(() => document.querySelector(".kind-panel"));
    expect(container.querySelector(".brand small")?.textContent).toBe("محل تجاري");
    expect(find(container, ".brand strong", "سامر")).not.toBeNull();
  });
});

describe("page events", () => {
  it("reloads once, 2.5 s after the last of two sales-changed events", async () => {
    const test = await bridgedShop();
    // When each shop read is sent, taken as it happens: a loaded machine looks later.
    const shopReadAt: number[] = [];
    const bridge = window.dafrelDesktop!;
    const invoke = bridge.invoke.bind(bridge);
    bridge.invoke = (op, payload) => {
      if ((payload as { action?: string } | undefined)?.action === "getShop")
        shopReadAt.push(Date.now());
      return invoke(op, payload);
    };
    const container = await showRoot();
    await waitFor(() => calls(test, "getShop").length === 1 && container.querySelector(".pos"));
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const lastEventAt = Date.now();
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    await waitFor(() => calls(test, "getShop").length === 2, 10_000);
    // 2.5 s from the last event, not from the first (that would be 1.5 s after the last).
    expect(shopReadAt[1]! - lastEventAt).toBeGreaterThanOrEqual(2450);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(calls(test, "getShop")).toHaveLength(2);
  }, 15_000);

  it("shows the kitchen's ready toast", async () => {
    await bridgedShop();
    const container = await showRoot();
    await waitFor(() => container.querySelector(".pos"));
    window.dispatchEvent(new CustomEvent("dafrel:kitchen-ready", { detail: { order_no: 7 } }));
    await waitFor(() => find(container, ".toast.ok", "طلب 7 جاهز"));
    window.dispatchEvent(new CustomEvent("dafrel:kitchen-ready", { detail: {} }));
    await waitFor(() => find(container, ".toast.ok", "طلب جاهز من المطبخ"));
  });

  it("opens the sales page for a receipt code scanned on another page, which looks it up", async () => {
    const test = await bridgedShop();
    const container = await showRoot();
    await waitFor(() => container.querySelector(".pos"));
    await click(find(container, ".nav-list button", "المنتجات")!);
    await waitFor(() => container.querySelector(".product-page"));
    const code = invoiceCode({ id: "INV-1001-ABC", number: 1001 });
    for (const key of [...code, "Enter"])
      window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    await waitFor(() => container.querySelector(".pos"));
    await waitFor(() => find(container, ".toast", "لا توجد فاتورة بهذا الرمز"));
    expect(calls(test, "findInvoiceByBarcode").map((call) => call.payload)).toEqual([
      { action: "findInvoiceByBarcode", payload: { code } },
    ]);
    expect(takePendingInvoiceCode()).toBe("");
  });

  it("opens the kitchen window once per page life in a restaurant with the kitchen screen on", async () => {
    const test = await bridgedShop({ business_type: "restaurant" });
    await test.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
    const open = vi.fn(async () => "opened");
    window.dafrelKitchen = { open };
    const container = await showRoot();
    await waitFor(() => open.mock.calls.length === 1);
    expect(open).toHaveBeenCalledWith(true);

    await click(buttonByText(container, "خروج"));
    await waitFor(() => container.querySelector(".pin-pad"));
    for (const digit of "1234")
      await click(buttonByText(container.querySelector(".pin-pad")!, digit));
    await click(buttonByText(container, "دخول"));
    await waitFor(() => container.querySelector(".pos"));
    await waitFor(() => find(container, ".brand strong", "بقالة الأمل"));
    expect(open).toHaveBeenCalledTimes(1);
  });
});
