// @vitest-environment happy-dom
// What a press of a pay button costs the page while the backend posts the sale: the backend runs
// in the page, so every drawing between the press and the answer delays the sale. Only the
// buttons that wait with the sale change and the cart's own controls lock; the rest of the sales
// screen draws the sale only if it runs a moment, or when the cashier adds to the next order.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgedShop, find, inputLabelled, settleBridge, waitFor } from "../testing/desktopBackend";
import { holdNextSale, saleSent, useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";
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

/** What changed outside `waiting`, but for the cart's lines and fields being disabled. */
function drawnBesides(records: MutationRecord[], waiting: Element[], cart: Element[]): string[] {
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
      if (waiting.some((button) => button.contains(element))) return false;
      const locking = record.type === "attributes" && record.attributeName === "disabled";
      return !(locking && cart.some((part) => part.contains(element)));
    })
    .map((record) => `${record.type} ${record.attributeName ?? ""} on ${record.target.nodeName}`);
}

describe("a press of a pay button", () => {
  it("draws only the buttons that wait with the sale and locks the cart until its answer; the screen shows the sale once it runs a moment", async () => {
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
    const cart = [container.querySelector(".pos-lines")!, container.querySelector(".pos-details")!];
    expect(drawnBesides([...records, ...observer.takeRecords()], waiting, cart)).toEqual([]);
    expect(screenDraws.count - drawsBefore).toBe(0);
    expect(find<HTMLButtonElement>(container, ".pos-pay button", "جارٍ حفظ البيع")!.disabled).toBe(
      true,
    );
    expect(newCustomer.disabled).toBe(true);
    // A field typed into now would show what the sale does not hold.
    expect(inputLabelled(container, "الخصم (ل.س)").disabled).toBe(true);
    expect(container.querySelector<HTMLButtonElement>(".pos-ln-remove")!.disabled).toBe(true);
    expect(container.querySelector(".pos-work-note")).toBeNull();

    // A sale that runs longer says so over the cart.
    expect(moments).toHaveLength(1);
    await act(async () => moments[0]());
    expect(container.querySelector(".pos-work-note")).not.toBeNull();
    release();
    await waitFor(() => container.querySelector(".toast")?.textContent?.startsWith("تم حفظ"));
    expect(container.querySelector(".pos-work-note")).toBeNull();
    expect(container.querySelector(".pos-ln")).toBeNull();
    observer.disconnect();
  });
});
