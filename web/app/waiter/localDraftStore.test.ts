// @vitest-environment happy-dom
// Two tabs of one phone without IndexedDB, as two stores on the tabs' channel: the tab that
// opened a table last holds its draft and starts from the text the other tab handed over; the
// other tab's changes of that table are refused, until it opens the table again.
import { beforeEach, describe, expect, it } from "vitest";
import type { DraftStore } from "./draftStore";
import { HeldInOtherTab, localDraftStore } from "./localDraftStore";

beforeEach(() => localStorage.clear());

/** Resolves once `store` has heard of `tableNo` from another tab. */
function hears(store: DraftStore, tableNo: number): Promise<void> {
  return new Promise((resolve) => store.listen((heard) => heard === tableNo && resolve()));
}

const append = (word: string) => (text: string | null) => `${text ?? ""}${word}`;

describe("a table's draft in two tabs without IndexedDB", () => {
  it("is held by the tab that opened it last, from the text the other tab handed over", async () => {
    const one = localDraftStore();
    const two = localDraftStore();
    const claimed = hears(two, 3);
    one.hold(3);
    await claimed;
    expect(two.heldElsewhere(3)).toBe(true);
    expect(await one.change(3, append("a"))).toBe("a");

    const handedOver = hears(one, 3);
    two.hold(3);
    await handedOver;
    expect(one.heldElsewhere(3)).toBe(true);
    expect(two.heldElsewhere(3)).toBe(false);
    expect(await two.change(3, append("b"))).toBe("ab");
    await expect(one.change(3, append("c"))).rejects.toBeInstanceOf(HeldInOtherTab);

    const back = hears(two, 3);
    one.hold(3);
    await back;
    expect(await one.change(3, append("c"))).toBe("abc");
    await expect(two.change(3, append("d"))).rejects.toBeInstanceOf(HeldInOtherTab);
    // Another table is free to change in either tab.
    expect(await two.change(4, append("x"))).toBe("x");
    expect(localStorage.getItem("dafrel.waiter.draft.3")).toBe("abc");
  });

  it("lets the other tab take the tables of a tab that closed", async () => {
    const one = localDraftStore();
    const two = localDraftStore();
    const claimed = hears(two, 5);
    one.hold(5);
    await claimed;
    await one.change(5, append("a"));
    expect(two.heldElsewhere(5)).toBe(true);
    const left = hears(two, 5);
    window.dispatchEvent(new Event("pagehide"));
    await left;
    expect(two.heldElsewhere(5)).toBe(false);
    expect(await two.change(5, append("b"))).toBe("ab");
  });
});
