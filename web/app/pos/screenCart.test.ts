import { beforeEach, describe, expect, it } from "vitest";
import { pieceLine as line } from "../testing/cartLine";
import { type CartDesk, cartDesk, emptiedCart, forgetCarts } from "./cartMemory";
import { screenCart } from "./screenCart";

beforeEach(() => forgetCarts());

/** A screen on the cashier's cart whose moments pass when the test says. */
function drawnScreen() {
  const moments: Array<() => void> = [];
  const screen = screenCart("cashier", (run) => {
    moments.push(run);
    return () => moments.splice(moments.indexOf(run), 1);
  });
  let told = 0;
  const stop = screen.subscribe(() => (told += 1));
  const desk = cartDesk("cashier");
  desk.add(line("tea"));
  screen.read();
  return { screen, moments, desk, told: () => told, stop };
}

const passMoments = (moments: Array<() => void>) => [...moments].forEach((run) => run());

describe("the cart as the sales screen draws it", () => {
  it.each<[string, (desk: CartDesk, moments: Array<() => void>) => void, string | null]>([
    ["a sale just pressed", (desk) => desk.begin("sale"), null],
    [
      "a sale pressed a moment ago",
      (desk, moments) => (desk.begin("sale"), passMoments(moments)),
      "sale",
    ],
    [
      "a tap while the sale is out",
      (desk) => (desk.begin("sale"), desk.add(line("coffee"))),
      "sale",
    ],
    ["a parking", (desk) => desk.begin("park"), "park"],
    [
      "a sale whose answer was lost",
      (desk) => (desk.begin("sale"), desk.shift("unsure")),
      "unsure",
    ],
    [
      "another cashier's press meanwhile",
      (desk, moments) => (
        desk.begin("sale"),
        cartDesk("owner").begin("sale"),
        passMoments(moments)
      ),
      "sale",
    ],
  ])("after %s, draws its work as %s", (_, steps, drawn) => {
    const { screen, moments, desk } = drawnScreen();
    steps(desk, moments);
    expect(screen.read().work).toBe(drawn);
    expect(screen.read().cart.lines.map((cartLine) => cartLine.product_id)).toEqual(["tea"]);
  });

  it("draws the answer of a quick sale at once; its moment passing later shows nothing, nor the next press early", () => {
    const { screen, moments, desk, told } = drawnScreen();
    desk.begin("sale");
    const [quickSale] = moments;
    desk.end(emptiedCart);
    expect(screen.read()).toMatchObject({ work: null, cart: { lines: [] } });
    quickSale();
    expect(screen.read()).toMatchObject({ work: null, cart: { lines: [] } });

    desk.add(line("coffee"));
    screen.read();
    desk.begin("sale");
    expect(screen.read().work).toBeNull();
    const toldBefore = told();
    passMoments(moments);
    expect(told()).toBe(toldBefore + 1);
    expect(screen.read().work).toBe("sale");
  });

  it("asks for one moment per press, though other carts and the sale's own number write meanwhile, and none once unsubscribed", () => {
    const { screen, moments, desk, stop } = drawnScreen();
    desk.begin("sale");
    const [first] = moments;
    desk.sent({ sale: { number: 7, total: 10, who: "سامر" } });
    expect(screen.read().work).toBeNull();
    cartDesk("owner").add(line("tea"));
    cartDesk("owner").add(line("coffee"));
    // The press's own moment, not one begun again later.
    expect(moments).toEqual([first]);
    first();
    expect(screen.read()).toMatchObject({ work: "sale", sale: { number: 7 } });
    desk.end(emptiedCart);
    desk.add(line("coffee"));
    screen.read();
    desk.begin("sale");
    expect(moments).toHaveLength(1);
    expect(moments[0]).not.toBe(first);
    stop();
    expect(moments).toHaveLength(0);
  });
});
