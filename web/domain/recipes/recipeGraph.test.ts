import { describe, expect, it } from "vitest";
import { recipeCosts, recipeCyclePath, type GraphRecipe, type RecipeGraph } from "./recipeGraph";

const line = (ingredient_id: string, qty_milli: number) => ({ ingredient_id, qty_milli });

function graph(costs: Record<string, number>, recipes: Record<string, GraphRecipe>): RecipeGraph {
  return {
    costs: new Map(Object.entries(costs)),
    names: new Map([
      ["DISH", "شاورما"],
      ["SAUCE", "صلصة ثوم"],
      ["BREAD", "خبز"],
    ]),
    recipes: new Map(Object.entries(recipes)),
  };
}

describe("recipeCosts", () => {
  it("rolls costs up through a recipe inside a recipe", () => {
    // Sauce: 2 kilos of garlic (150.00) and 1 litre of oil (300.00) make 4 litres: 150.00 a litre.
    // Dish: 0.1 litre of sauce and one loaf (25.00) make one: 40.00.
    const costs = recipeCosts(
      graph(
        { GARLIC: 15_000, OIL: 30_000, BREAD: 2500, SAUCE: 1, DISH: 2 },
        {
          SAUCE: { yield_milli: 4000, lines: [line("GARLIC", 2000), line("OIL", 1000)] },
          DISH: { yield_milli: 1000, lines: [line("SAUCE", 100), line("BREAD", 1000)] },
        },
      ),
    );
    expect(Object.fromEntries(costs)).toEqual({ SAUCE: 15_000, DISH: 4000 });
  });

  it("counts a missing ingredient as 0 and an ingredient without an active recipe at its stored cost", () => {
    const costs = recipeCosts(
      graph(
        { OLD: 700 },
        { DISH: { yield_milli: 1000, lines: [line("OLD", 2000), line("GONE", 1000)] } },
      ),
    );
    expect(costs.get("DISH")).toBe(1400);
  });

  it.each<[string, Record<string, GraphRecipe>, string]>([
    [
      "a recipe using itself",
      { DISH: { yield_milli: 1000, lines: [line("DISH", 1000)] } },
      "الصنف «شاورما» داخل وصفة نفسه",
    ],
    [
      "two recipes using each other",
      {
        DISH: { yield_milli: 1000, lines: [line("SAUCE", 1000)] },
        SAUCE: { yield_milli: 1000, lines: [line("DISH", 1000)] },
      },
      "الصنف «شاورما» داخل وصفة نفسه",
    ],
  ])("refuses %s", (_label, recipes, message) => {
    expect(() => recipeCosts(graph({}, recipes))).toThrow(
      expect.objectContaining({ code: "RECIPE_CYCLE", message }),
    );
  });

  it("costs an ingredient shared by two dishes once and the same for both", () => {
    const costs = recipeCosts(
      graph(
        { BREAD: 2500 },
        {
          SAUCE: { yield_milli: 1000, lines: [line("BREAD", 1000)] },
          DISH: { yield_milli: 1000, lines: [line("SAUCE", 1000), line("SAUCE", 1000)] },
          BREAD_ROLL: { yield_milli: 2000, lines: [line("SAUCE", 1000)] },
        },
      ),
    );
    expect(Object.fromEntries(costs)).toEqual({ SAUCE: 2500, DISH: 5000, BREAD_ROLL: 1250 });
  });
});

describe("recipeCyclePath", () => {
  const recipes = new Map<string, GraphRecipe>([
    ["A", { yield_milli: 1000, lines: [line("X", 1), line("B", 1)] }],
    ["B", { yield_milli: 1000, lines: [line("C", 1)] }],
    ["C", { yield_milli: 1000, lines: [line("A", 1)] }],
    ["SELF", { yield_milli: 1000, lines: [line("SELF", 1)] }],
    ["D", { yield_milli: 1000, lines: [line("B", 1), line("X", 1)] }],
  ]);

  it.each<[string, string[] | null]>([
    ["A", ["A", "B", "C", "A"]],
    ["C", ["C", "A", "B", "C"]],
    ["SELF", ["SELF", "SELF"]],
    // D reaches the loop of A, B and C but never comes back to D.
    ["D", null],
    ["X", null],
  ])("from %s", (start, expected) => {
    expect(recipeCyclePath(recipes, start)).toEqual(expected);
  });
});
