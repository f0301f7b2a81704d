// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { CartLineRow } from "./CartLineRow";
import type { CartLine } from "./cartLines";

let rendered: Rendered | null = null;
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
});

const lineIn = (unit: string, qty: number): CartLine => ({
  product_id: "p",
  code: "p",
  name: "صنف",
  qty,
  unit,
  base_price: 5000,
  price: 5000,
  buy: 0,
  modifiers: [],
});

describe("a cart line's price for one unit", () => {
  it.each([
    ["كيلو", 1.25, "5,000 ل.س للكيلو"],
    ["لتر", 0.5, "5,000 ل.س للتر"],
    ["قطعة", 2, "5,000 ل.س للوحدة"],
    ["علبة", 3, "5,000 ل.س للوحدة"],
  ])("a line sold by %s reads its price per unit in the unit's words", async (unit, qty, text) => {
    rendered = await renderInDom(
      <CartLineRow
        line={lineIn(unit, qty)}
        onQty={() => undefined}
        onRemove={() => undefined}
        locked={false}
        held={() => false}
      />,
    );
    expect(rendered.container.querySelector(".pos-ln-text small")?.textContent).toBe(text);
  });
});
