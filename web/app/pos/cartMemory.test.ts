import { beforeEach, describe, expect, it } from "vitest";
import { pieceLine as line } from "../testing/cartLine";
import {
  cartDesk,
  cartEntry,
  cartsAtWork,
  EMPTY_CART_STATE,
  emptiedCart,
  forgetCarts,
} from "./cartMemory";

beforeEach(() => forgetCarts());

describe("a cart's work", () => {
  it("fixes the cart from its start to its end, keeps taps for what follows and refuses a second work", () => {
    const desk = cartDesk("cashier");
    desk.add(line("tea"));
    desk.change((cart) => ({ ...cart, customerName: "سامر", roundingStep: 500 }));
    expect(desk.begin("sale")).toBe(true);
    const sold = desk.read().cart;

    expect(desk.begin("park")).toBe(false);
    expect(desk.change((cart) => ({ ...cart, lines: [] }))).toBe(false);
    desk.add(line("tea"));
    desk.add(line("coffee", 2));
    desk.add(line("tea"));
    expect(desk.read().cart).toBe(sold);
    expect(desk.read().next.map((next) => [next.product_id, next.qty])).toEqual([
      ["tea", 2],
      ["coffee", 2],
    ]);

    const kept = desk.end(emptiedCart);
    expect(kept).toHaveLength(2);
    expect(desk.read()).toEqual({
      cart: {
        ...EMPTY_CART_STATE,
        roundingStep: 500,
        lines: [line("tea", 2), line("coffee", 2)],
      },
      work: null,
      next: [],
    });
    expect(cartEntry("another cashier").cart).toBe(EMPTY_CART_STATE);
  });

  it("puts what was tapped meanwhile onto the cart given back, raising its own lines", () => {
    const desk = cartDesk("cashier");
    desk.add(line("tea"));
    desk.begin("park");
    desk.add(line("tea"));
    desk.end((cart) => cart);
    expect(desk.read().cart.lines).toEqual([line("tea", 2)]);
  });

  it("keeps what a work sent through its lost answer, and forgets it with the work", () => {
    const desk = cartDesk("cashier");
    desk.add(line("tea"));
    desk.begin("park");
    desk.sent({ held: { kind: "park", id: "H1", label: "زبون 1" } });
    desk.shift("unsurePark");
    expect(desk.begin("resume")).toBe(false);
    expect(cartsAtWork()).toEqual([["cashier", desk.read()]]);
    expect(desk.read().held).toEqual({ kind: "park", id: "H1", label: "زبون 1" });

    desk.end(() => EMPTY_CART_STATE);
    desk.begin("resume");
    expect(desk.read().held).toBeUndefined();
    desk.end((cart) => cart);
    desk.sent({ held: { kind: "resume", id: "H1", request_id: "R1" } });
    expect(desk.read().held).toBeUndefined();
    expect(cartsAtWork()).toEqual([]);
  });
});
