// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { click, renderInDom } from "./testing/renderInDom";
import { ClampedName, FOLDED_LETTERS, foldedName } from "./ClampedName";

describe("a folded name", () => {
  it.each([
    ["a short name", "فلافل", "فلافل"],
    ["a name of just the bound", "ب".repeat(FOLDED_LETTERS), "ب".repeat(FOLDED_LETTERS)],
    ["one letter 10,000 times", "ب".repeat(10_000), "ب".repeat(FOLDED_LETTERS) + "…"],
    ["emoji across the bound, kept whole", "ب".repeat(299) + "👨‍👩‍👧", "ب".repeat(299) + "…"],
  ])("draws %s from its beginning", (_case, name, drawn) => {
    expect(foldedName(name)).toBe(drawn);
  });

  it("draws only its beginning until it is opened, then the whole of it", async () => {
    const name = "ب".repeat(10_000);
    const { container, unmount } = await renderInDom(<ClampedName text={name} />);
    const element = container.querySelector(".clamped-name")!;
    expect(element.textContent).toBe(foldedName(name));
    expect(element.getAttribute("aria-expanded")).toBe("false");
    await click(element);
    expect(element.textContent).toBe(name);
    await click(element);
    expect(element.textContent).toBe(foldedName(name));
    await unmount();
  });
});
