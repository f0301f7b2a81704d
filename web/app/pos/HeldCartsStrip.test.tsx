// @vitest-environment happy-dom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { type BridgedBackend, bridgedShop, find, waitFor } from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";

const salesScreen = useSalesScreen();

async function shopWith(setup: Parameters<typeof bridgedShop>[0] = {}): Promise<BridgedBackend> {
  const test = await bridgedShop(setup);
  for (const [id, name, sell] of [
    ["t", "شاي", 2000],
    ["c", "قهوة", 3000],
    ["k", "كعك", 1500],
  ] as const)
    await test.call("db", {
      action: "insertProduct",
      payload: { id, code: id, name, sell, qty: 50, unit: "قطعة" } as never,
    });
  return test;
}

const openSales = salesScreen.open;

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const title = (scope: ParentNode) => scope.querySelector(".pos-cart h2")?.textContent ?? "";
const strip = (scope: ParentNode) =>
  [...scope.querySelectorAll<HTMLElement>(".pos-held")].map((entry) => ({
    label: entry.querySelector("strong")?.textContent,
    total: entry.querySelector("span")?.textContent,
    items: entry.querySelector("small")?.textContent,
  }));
const entry = (scope: ParentNode, label: string) => find(scope, ".pos-held", label)!;
const tooltip = () => document.querySelector('[role="tooltip"]')?.textContent ?? null;

/** Points at a held order's button and reads the tooltip it shows; then points away. */
async function tooltipOf(scope: ParentNode, label: string) {
  const pick = entry(scope, label).querySelector(".pos-table-pick")!;
  await act(async () => {
    pick.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
  });
  const shown = tooltip();
  const described = document.getElementById(pick.getAttribute("aria-describedby") ?? "");
  await act(async () => {
    pick.dispatchEvent(new MouseEvent("mouseout", { bubbles: true }));
  });
  return described?.textContent === shown ? shown : null;
}
const lines = (scope: ParentNode) =>
  [...scope.querySelectorAll(".pos-ln")].map((line) => line.querySelector("strong")?.textContent);

async function addTiles(container: HTMLElement, ...names: string[]) {
  for (const name of names) await click(find(container, ".pos-tile", name)!);
  await waitFor(() => container.querySelectorAll(".pos-ln").length > 0);
}

async function holdCart(container: HTMLElement, label: string) {
  await click(buttonByText(container, "زبون جديد"));
  await waitFor(() => toast(container) === `طلب ${label} محفوظ بالانتظار`);
  await waitFor(() => entry(container, label));
}

describe("the waiting strip of held carts", () => {
  it("lists each parked order and brings one back, parking what the screen showed", async () => {
    await shopWith();
    const container = await openSales();
    expect(container.querySelector('[aria-label="زبائن بالانتظار"]')).toBeNull();

    await addTiles(container, "شاي", "قهوة", "كعك");
    await holdCart(container, "زبون 1");
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);
    await addTiles(container, "قهوة");
    await holdCart(container, "زبون 2");

    expect(strip(container)).toEqual([
      { label: "زبون 1", total: "6,500 ل.س", items: "شاي +2" },
      { label: "زبون 2", total: "3,000 ل.س", items: "قهوة" },
    ]);
    expect(await tooltipOf(container, "زبون 1")).toBe("شاي، قهوة، كعك");
    expect(await tooltipOf(container, "زبون 2")).toBe("قهوة");
    expect(tooltip()).toBeNull();

    await addTiles(container, "كعك");
    await click(entry(container, "زبون 1").querySelector(".pos-table-pick")!);
    await waitFor(() => toast(container) === "عدت إلى طلب زبون 1");
    expect(title(container)).toBe("زبون 1");
    expect(lines(container)).toHaveLength(3);
    await waitFor(
      () =>
        strip(container)
          .map((held) => held.label)
          .join() === "زبون 2,زبون 3",
    );
  });

  it("takes the tooltip of a held order away with its button when the order comes back", async () => {
    await shopWith();
    const container = await openSales();
    await addTiles(container, "شاي", "قهوة");
    await holdCart(container, "زبون 1");
    const pick = entry(container, "زبون 1").querySelector(".pos-table-pick")!;
    // No tooltip of the engine's own: it would stay over the cart once the button is gone.
    expect(pick.hasAttribute("title")).toBe(false);
    await act(async () => {
      pick.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
    });
    expect(tooltip()).toBe("شاي، قهوة");

    await click(pick);
    await waitFor(() => toast(container) === "عدت إلى طلب زبون 1");
    await waitFor(() => strip(container).length === 0);
    expect(tooltip()).toBeNull();
  });

  it("asks before discarding, and a cart another till resumed meanwhile reloads the strip", async () => {
    const test = await shopWith();
    const container = await openSales();
    await addTiles(container, "شاي");
    await holdCart(container, "زبون 1");
    await addTiles(container, "قهوة");
    await holdCart(container, "زبون 2");

    await click(entry(container, "زبون 2").querySelector(".pos-table-cancel")!);
    await waitFor(() => find(container, ".confirm-panel", "حذف طلب «زبون 2»؟"));
    await click(buttonByText(container.querySelector(".confirm-panel")!, "تراجع"));
    expect(strip(container)).toHaveLength(2);

    await click(entry(container, "زبون 2").querySelector(".pos-table-cancel")!);
    const confirm = await waitFor(() => container.querySelector<HTMLElement>(".confirm-panel"));
    await click(buttonByText(confirm, "حذف الطلب"));
    await waitFor(() => toast(container) === "حُذف الطلب");
    await waitFor(() => strip(container).length === 1);

    const [gone] = await test.query<{ id: string }>("SELECT id FROM held_carts");
    await test.call("db", { action: "deleteHeldCart", payload: { id: gone.id } });
    await click(entry(container, "زبون 1").querySelector(".pos-table-pick")!);
    await waitFor(() => toast(container) === "الطلب المعلّق لم يعد موجودًا");
    await waitFor(() => strip(container).length === 0);
    expect(lines(container)).toHaveLength(0);
  });
});

describe("holding in a restaurant", () => {
  it("parks an unrelated cart before a waiting table is picked, and leaving a table keeps its order open", async () => {
    const test = await shopWith({ business_type: "restaurant", table_count: 4 });
    await test.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
    const container = await openSales((scope) => find(scope, ".pos-order", "صالة"));

    await click(buttonByText(container, "صالة"));
    await click(buttonByText(container.querySelector(".pos-free-tables") as HTMLElement, "2"));
    await addTiles(container, "شاي");
    await click(await waitFor(() => find(container, "button", "أرسل إلى المطبخ (1)")));
    await waitFor(() => toast(container) === "طاولة 2: أُرسل إلى المطبخ");
    const waiting = await waitFor(() => find(container, ".pos-table", "طاولة 2"));

    await click(buttonByText(container, "سفري"));
    await addTiles(container, "قهوة");
    await click(waiting.querySelector(".pos-table-pick")!);
    await waitFor(() => toast(container) === "طاولة 2: راجع الطلب ثم ادفع");
    expect(strip(container)).toEqual([{ label: "زبون 1", total: "3,000 ل.س", items: "قهوة" }]);
    expect(await tooltipOf(container, "زبون 1")).toBe("قهوة");

    await click(buttonByText(container, "زبون جديد"));
    await waitFor(() => toast(container) === "طاولة 2 تبقى مفتوحة حتى الدفع");
    expect(title(container)).toBe("طلب جديد");
    expect(strip(container)).toHaveLength(1);
    const open = await test.query<{ status: string }>("SELECT status FROM table_orders");
    expect(open).toEqual([{ status: "open" }]);
  });
});
