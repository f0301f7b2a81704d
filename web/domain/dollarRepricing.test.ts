import { describe, expect, it } from "vitest";
import { repricingEntries, type PricedProduct } from "./dollarRepricing";
import type { RecipeGraph } from "./recipes/recipeGraph";

const product = (fields: Partial<PricedProduct> & { id: string }): PricedProduct => ({
  name: fields.id,
  price_minor: 0,
  cost_minor: 0,
  dollar_price: undefined,
  dollar_buy: undefined,
  has_recipe: false,
  ...fields,
});

const noRecipes: RecipeGraph = { costs: new Map(), names: new Map(), recipes: new Map() };

describe("repricingEntries", () => {
  it.each<[string, Partial<PricedProduct>, number, number, { sell: number; buy: number } | null]>([
    [
      "a dollar price of 2 at 15000, step 500",
      { dollar_price: 2 },
      15_000,
      500,
      { sell: 3_000_000, buy: 0 },
    ],
    [
      "a dollar price of 1.03 at 15000, step 500: 15,450 rounds to 15,500",
      { dollar_price: 1.03 },
      15_000,
      500,
      { sell: 1_550_000, buy: 0 },
    ],
    [
      "5 dollars at 14550, step 500: 72,750 rounds half up to 73,000",
      { dollar_price: "5" },
      14_550,
      500,
      { sell: 7_300_000, buy: 0 },
    ],
    [
      "a dollar cost is never rounded to the step",
      { dollar_buy: 0.73 },
      15_000,
      500,
      { sell: 0, buy: 1_095_000 },
    ],
    ["a pound price only", { price_minor: 5000, cost_minor: 4000 }, 15_000, 500, null],
    [
      "a product already at the rate",
      { dollar_price: 2, price_minor: 3_000_000 },
      15_000,
      500,
      null,
    ],
    [
      "a recipe product ignores its dollar cost",
      { dollar_buy: 3, cost_minor: 100, has_recipe: true },
      15_000,
      500,
      null,
    ],
  ])("%s", (_label, fields, rate, step, expected) => {
    const entries = repricingEntries([product({ id: "P", ...fields })], noRecipes, rate, step);
    expect(
      entries.map((entry) => ({ sell: entry.new_sell_minor, buy: entry.new_buy_minor })),
    ).toEqual(expected ? [expected] : []);
  });

  it("follows repriced ingredients into recipe costs, without writing into the graph it was given", () => {
    // Cheese at 2 dollars a kilo; the pizza takes 0.25 kilo and sells in pounds.
    const cheese = product({ id: "CHEESE", dollar_buy: 2, cost_minor: 2_800_000 });
    const pizza = product({
      id: "PIZZA",
      price_minor: 5_000_000,
      cost_minor: 700_000,
      has_recipe: true,
    });
    const graph: RecipeGraph = {
      costs: new Map([
        ["CHEESE", 2_800_000],
        ["PIZZA", 700_000],
      ]),
      names: new Map(),
      recipes: new Map([
        ["PIZZA", { yield_milli: 1000, lines: [{ ingredient_id: "CHEESE", qty_milli: 250 }] }],
      ]),
    };
    const entries = repricingEntries([cheese, pizza], graph, 15_000, 500);
    expect(entries).toEqual([
      {
        id: "CHEESE",
        name: "CHEESE",
        dollar_price: 0,
        old_sell_minor: 0,
        new_sell_minor: 0,
        old_buy_minor: 2_800_000,
        new_buy_minor: 3_000_000,
        recipe_cost: false,
      },
      {
        id: "PIZZA",
        name: "PIZZA",
        dollar_price: 0,
        old_sell_minor: 5_000_000,
        new_sell_minor: 5_000_000,
        old_buy_minor: 700_000,
        new_buy_minor: 750_000,
        recipe_cost: true,
      },
    ]);
    expect(graph.costs.get("CHEESE")).toBe(2_800_000);
  });

  it("sets the recipe cost on the entry of a recipe product whose sale price also moves", () => {
    const cheese = product({ id: "CHEESE", dollar_buy: 2, cost_minor: 2_800_000 });
    const pizza = product({
      id: "PIZZA",
      dollar_price: 4,
      price_minor: 5_600_000,
      cost_minor: 700_000,
      has_recipe: true,
    });
    const graph: RecipeGraph = {
      costs: new Map([
        ["CHEESE", 2_800_000],
        ["PIZZA", 700_000],
      ]),
      names: new Map(),
      recipes: new Map([
        ["PIZZA", { yield_milli: 1000, lines: [{ ingredient_id: "CHEESE", qty_milli: 250 }] }],
      ]),
    };
    const [, entry] = repricingEntries([cheese, pizza], graph, 15_000, 500);
    expect(entry).toMatchObject({
      id: "PIZZA",
      new_sell_minor: 6_000_000,
      new_buy_minor: 750_000,
      recipe_cost: true,
    });
  });
});
