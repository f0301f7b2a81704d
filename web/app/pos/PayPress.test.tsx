// @vitest-environment happy-dom
// What a press of a pay button costs the page while the backend posts the sale: the backend runs
// in the page, so every drawing between the press and the answer delays the sale. Only the
// buttons that wait with the sale change; the cart refuses changes from the press on, and the
// rest of the sales screen, its locked lines and fields too, draws the sale only if it runs a
// moment, or when the cashier adds to the next order.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgedShop, find, inputLabelled, settleBridge, waitFor } from "../testing/desktopBackend";
import { holdNextSale, saleSent, useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click, typeInto } from "../ui/testing/renderInDom";
import { SALE_SHOWN_AFTER_MS } from "./screenCart";

const screenDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock("./PosScreen", async (original) => {
  const { PosScreen } = await original<typeof import("./PosScreen")>();
  return {
    PosScreen: (props: Parameters<typeof PosScreen>[0]) => {
      screenDraws.count += 1;
      return PosScreen(props);
    },
  };
});

const salesScreen = useSalesScreen();
afterEach(() => vi.restoreAllMocks());

/** What changed outside `waiting`: the elements' own nodes, attributes or text. */
function drawnBesides(records: MutationRecord[], waiting: Element[]): string[] {
  return records
    .filter((record) => {
      const element =
        record.target instanceof Element ? record.target : record.target.parentElement!;
      // The same value written again (React sets a field's name and type on each drawing).
      if (
        record.type === "attributes" &&
        record.oldValue === element.getAttribute(record.attributeName!)
      )
        return false;
      return !waiting.some((button) => button.contains(element));
    })
    .map((record) => `${record.type} ${record.attributeName ?? ""} on ${record.target.nodeName}`);
}

describe("a press of a pay button", () => {
  it("draws only the state of the buttons that wait with the sale; the cart refuses typing at once and shows the sale locked once it runs a moment", async () => {
    // The moment is the test's to end: a busy machine must not end it early.
    const moments: Array<() => void> = [];
    const setTimer = globalThis.setTimeout;
    vi.spyOn(globalThis, "setTimeout").mockImplementation(((run: () => void, ms?: number) => {
      if (ms !== SALE_SHOWN_AFTER_MS) return setTimer(run, ms);
      moments.push(run);
      return 0;
    }) as typeof setTimeout);
    const test = await bridgedShop();
    await test.call("db", {
      action: "insertProduct",
      payload: { id: "t1", code: "111", name: "شاي", sell: 3000, unit: "قطعة", qty: 50 } as never,
    });
    const container = await salesScreen.open();
    await click(find(container, ".pos-tile", "شاي")!);
    await click(buttonByText(container, "الزبون والخصم والملاحظات"));
    await waitFor(
      () => container.querySelector(".pos-ln") && inputLabelled(container, "اسم الزبون"),
    );
    // The screen's own loads answered, so whatever draws now is the press's.
    await settleBridge();

    const release = holdNextSale(test);
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((taken) => records.push(...taken));
    observer.observe(container, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeOldValue: true,
      characterData: true,
    });
    const drawsBefore = screenDraws.count;
    await click(find(container, ".pos-pay button", "دفع نقدي")!);
    await waitFor(() => saleSent(test));
    const newCustomer = buttonByText(container, "زبون جديد");
    const waiting = [container.querySelector(".pos-pay")!, newCustomer];
    const drawn = drawnBesides([...records, ...observer.takeRecords()], waiting);
    expect(drawn).toEqual([]);
    expect(screenDraws.count - drawsBefore).toBe(0);
    // The buttons' state only: their words wait for the screen.
    const cash = find<HTMLButtonElement>(container, ".pos-pay button", "دفع نقدي")!;
    expect(cash.disabled).toBe(true);
    expect(newCustomer.disabled).toBe(true);

    // Typed into before the screen shows the sale, a field keeps what the sale holds and says why.
    const discount = inputLabelled(container, "الخصم (ل.س)");
    const qty = container.querySelector<HTMLInputElement>('input[aria-label="كمية شاي"]')!;
    expect([discount.disabled, qty.disabled]).toEqual([false, false]);
    await typeInto(discount, "500");
    await typeInto(qty, "4");
    expect([discount.value, qty.value]).toEqual(["", "1"]);
    expect(container.querySelector(".toast")?.textContent).toContain(
      "انتظر حتى يُحفظ البيع الجاري",
    );

    // A sale that runs longer says so over the cart, its lines and fields locked.
    expect(moments).toHaveLength(1);
    await act(async () => moments[0]());
    expect(container.querySelector(".pos-work-note")).not.toBeNull();
    expect(cash.textContent).toContain("جارٍ حفظ البيع");
    expect(discount.disabled).toBe(true);
    expect(container.querySelector<HTMLButtonElement>(".pos-ln-remove")!.disabled).toBe(true);
    release();
    await waitFor(() => container.querySelector(".toast")?.textContent?.startsWith("تم حفظ"));
    expect(container.querySelector(".pos-work-note")).toBeNull();
    expect(container.querySelector(".pos-ln")).toBeNull();
    observer.disconnect();
  });
});
