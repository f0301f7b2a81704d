// Every kind of write on the tables the kept lists follow, through the real backend with the lists
// followed from the start as the program follows them: each write goes through and the lists the
// next sign-in loads show it.
import { describe, expect, it } from "vitest";
import { salePayload } from "../test/postingFixture";
import { startSetUpBackend, type TestBackend } from "./testing/backendHarness";
import { joinTill, startServingMain } from "./testing/linkedTills";
import { LINK_PULL_MS } from "./link/linkClient";

const act = (test: TestBackend, action: string, payload: unknown = {}) =>
  test.call("db", { action, payload } as never) as Promise<unknown>;

const productNamed = async (test: TestBackend, name: string) =>
  ((await act(test, "getProducts")) as Array<Record<string, unknown>>).find(
    (product) => product.name === name,
  );

interface WriteCase {
  write: string;
  /** Rows the write meets, and the lists read once so their changes are followed from here. */
  arrange(test: TestBackend): Promise<void>;
  /** The write, made twice where a second time is what fails. */
  act(test: TestBackend): Promise<unknown>;
  /** What the lists (or the stored rows) show. */
  look(test: TestBackend): Promise<unknown>;
  before: unknown;
  after: unknown;
}

const recipeFor = (qty: number) => ({
  product_id: "DISH",
  lines: [{ ingredient_id: "MEAT", qty }],
});

const CASES: WriteCase[] = [
  {
    write: "a recipe saved again (an upsert on recipes)",
    async arrange(test) {
      await act(test, "insertProduct", { id: "MEAT", name: "لحم", unit: "كيلو", buy: 40 });
      await act(test, "insertProduct", { id: "DISH", name: "صحن", sell: 60, track_stock: false });
      await act(test, "saveRecipe", recipeFor(0.25));
    },
    act: (test) => act(test, "saveRecipe", recipeFor(0.5)),
    look: async (test) => {
      const dish = await productNamed(test, "صحن");
      const [{ lines }] = (await act(test, "getRecipes")) as Array<{ lines: unknown[] }>;
      return { buy: dish?.buy, has_recipe: dish?.has_recipe, lines };
    },
    before: {
      buy: 10,
      has_recipe: true,
      lines: [expect.objectContaining({ ingredient_id: "MEAT", qty: 0.25 })],
    },
    after: {
      buy: 20,
      has_recipe: true,
      lines: [expect.objectContaining({ ingredient_id: "MEAT", qty: 0.5 })],
    },
  },
  {
    write: "a client renamed twice while its debt waits to be read again",
    async arrange(test) {
      await act(test, "insertClient", { id: "CL-1", name: "أبو سمير" });
      await act(test, "insertDebtTxn", { client_id: "CL-1", type: "debt", amount: 500 });
    },
    async act(test) {
      await act(test, "updateClient", { id: "CL-1", upd: { name: "أبو سامر" } });
      await act(test, "updateClient", { id: "CL-1", upd: { name: "أبو سمير الحلبي" } });
    },
    look: async (test) => ({
      clients: ((await act(test, "getClients")) as Array<{ name: string }>).map((c) => c.name),
      debts: ((await act(test, "getDebtTxns")) as Array<{ client_name: string }>).map(
        (d) => d.client_name,
      ),
    }),
    before: { clients: ["أبو سمير"], debts: ["أبو سمير"] },
    after: { clients: ["أبو سمير الحلبي"], debts: ["أبو سمير الحلبي"] },
  },
  {
    write: "the shop's settings written twice (an upsert on settings)",
    async arrange() {},
    async act(test) {
      await act(test, "upsertShop", { name: "بقالة النور" });
      await act(test, "upsertShop", { name: "بقالة النور الكبرى" });
    },
    look: async (test) => ((await act(test, "getShop")) as { name: string }).name,
    before: "بقالة الأمل",
    after: "بقالة النور الكبرى",
  },
  {
    write: "two sales numbered by the counter's upsert, taking stock of a followed product",
    async arrange(test) {
      await act(test, "insertProduct", { id: "COLA", name: "كولا", sell: 50, qty: 10 });
    },
    async act(test) {
      const cola = { product_id: "COLA", name: "كولا", qty: 2, price: 50 };
      await act(test, "completeSaleFast", salePayload("INV-1", [cola]));
      await act(test, "completeSaleFast", salePayload("INV-2", [cola]));
    },
    look: async (test) => (await productNamed(test, "كولا"))?.qty,
    before: 10,
    after: 6,
  },
  {
    write: "products imported twice over the same codes, prices updated",
    async arrange(test) {
      await act(test, "importProducts", {
        items: [{ name: "شاي", code: "T1", sell: 5 }],
        source: "catalogue.xlsx",
      });
    },
    async act(test) {
      for (const sell of [7, 9])
        await act(test, "importProducts", {
          items: [{ name: "شاي", code: "T1", sell }],
          source: "catalogue.xlsx",
          update_prices: true,
        });
    },
    look: async (test) => (await productNamed(test, "شاي"))?.sell,
    before: 5,
    after: 9,
  },
  {
    write: "clients imported twice",
    async arrange() {},
    async act(test) {
      for (const phone of ["0933111222", "0944111222"])
        await act(test, "importClients", {
          clients: [{ name: "سامر", phone }],
          source: "زبائن.csv",
        });
    },
    look: async (test) =>
      ((await act(test, "getClients")) as Array<{ name: string; phone: string }>)
        .map((c) => `${c.name} ${c.phone}`)
        .toSorted(),
    before: [],
    after: ["سامر 0933111222", "سامر 0944111222"],
  },
];

describe("writes on the followed tables", () => {
  it.each(CASES)("$write", async (write) => {
    const test = await startSetUpBackend();
    await write.arrange(test);
    expect(await write.look(test)).toEqual(write.before);
    await write.act(test);
    expect(await write.look(test)).toEqual(write.after);
  });
});

describe("a linked till whose lists are followed", () => {
  it("takes a product and a client changed twice on the main till, pulled twice", async () => {
    const main = await startServingMain();
    await act(main, "insertProduct", { id: "TEA", name: "شاي", sell: 5 });
    await act(main, "insertClient", { id: "CL-1", name: "خالد" });
    // The till settles the balance with a debt row of its own, which each rename notes again.
    await act(main, "insertDebtTxn", { client_id: "CL-1", type: "debt", amount: 300 });
    const till = await joinTill(main);
    const seen = async () => ({
      product: ((await till.query("SELECT name, price_minor FROM products")) as unknown[])[0],
      client: ((await till.query("SELECT name FROM clients")) as unknown[])[0],
      debt: (await till.query("SELECT SUM(amount_minor) AS minor FROM debt_txns"))[0],
    });
    expect(await seen()).toMatchObject({
      product: { name: "شاي", price_minor: 500 },
      client: { name: "خالد" },
      debt: { minor: 30_000 },
    });

    for (const [sell, name] of [
      [7, "خالد الأحمد"],
      [9, "خالد أحمد"],
    ] as const) {
      await act(main, "updateProduct", { id: "TEA", upd: { sell } });
      await act(main, "updateClient", { id: "CL-1", upd: { name } });
      till.clock.now += LINK_PULL_MS;
      await till.backend.linkTick();
      expect(await seen()).toMatchObject({
        product: { name: "شاي", price_minor: sell * 100 },
        client: { name },
      });
    }
  });
});
