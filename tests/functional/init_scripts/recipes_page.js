// The recipes page of a restaurant: first setup on its screen, raw materials and two dishes with
// recipes written through the backend, then the page and one dish's recipe opened by clicks. Says
// "[probe] recipes-list <json>" and "[probe] recipe-editor <json>" with what each shows, and after
// each report waits for the file "shot-<name>.done" in the data folder, so the harness can
// photograph the window.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto, setUpShop } = window.pageDriver;
  const PRODUCTS = [
    { id: "r1", code: "r1", name: "لحم بقري", unit: "كيلو", buy: 120000, raw_material: true, category: "مواد أولية" },
    { id: "r2", code: "r2", name: "خبز برغر", unit: "قطعة", buy: 1500, raw_material: true, category: "مواد أولية" },
    { id: "r3", code: "r3", name: "زيت", unit: "لتر", buy: 30000, raw_material: true, category: "مواد أولية" },
    { id: "d1", code: "d1", name: "برغر لحم", unit: "قطعة", sell: 45000, category: "سندويش" },
    { id: "d2", code: "d2", name: "بطاطا مقلية", unit: "قطعة", sell: 5000, category: "مقبلات" },
    { id: "d3", code: "d3", name: "شاي", unit: "قطعة", sell: 3000, category: "مشروبات" },
  ];
  const RECIPES = [
    { product_id: "d1", yield: 1, target_markup_pct: 150, lines: [{ ingredient_id: "r1", qty: 0.2 }, { ingredient_id: "r2", qty: 1 }] },
    { product_id: "d2", yield: 1, target_markup_pct: null, lines: [{ ingredient_id: "r3", qty: 0.25 }] },
  ];

  async function action(name, payload) {
    const answer = await window.dafrelDesktop.invoke("db", { action: name, payload });
    if (!answer.ok) throw new Error(`${name}: ${answer.message}`);
  }
  const texts = (selector) => [...document.querySelectorAll(selector)].map((element) => element.textContent.trim());

  async function run() {
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم التجربة", { restaurant: true });

    for (const product of PRODUCTS) await action("insertProduct", product);
    for (const recipe of RECIPES) await action("saveRecipe", recipe);
    window.dispatchEvent(new Event("dafrel:sales-changed"));
    await waitFor("the dishes on the sales screen", () => find(".pos-tile", "برغر لحم"));

    await click("recipes tab", () => find(".nav-list button", "الوصفات"));
    await waitFor("two dish rows", () => document.querySelectorAll(".dish-row").length === 2);
    await pauseForPhoto("recipes-list", {
      rows: texts(".dish-row"),
      chips: texts(".dish-row .status-chip"),
      without_recipe: texts(".no-recipe .chip"),
    });

    await click("the burger", () => find(".dish-row", "برغر لحم"));
    await waitFor("the editor", () => document.querySelector(".recipe-editor"));
    await pauseForPhoto("recipe-editor", {
      title: document.querySelector(".recipe-editor h2")?.textContent.trim() ?? null,
      quantities: [...document.querySelectorAll(".recipe-line input")].map((input) => input.value),
      line_costs: texts(".recipe-line .line-cost"),
      summary: document.querySelector(".recipe-summary")?.textContent.trim() ?? null,
    });
  }

  const start = () => run().catch((error) => report("recipes-list", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
