import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { createDbHandle } from "../../storage/dbHandle";
import type { DbHandle } from "../../storage/dbHandle.types";
import { migrate } from "../../storage/migrate";
import { useHostDriver, writeFromAnotherConnection } from "../../test/hostDriver";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { insertUser } from "../../test/salesFixture";
import { runAction } from "../actions/runAction";
import { PRODUCT_LIST } from "./productList";
import { productForUi, type ProductRecord, type ProductRow } from "./productRecords";

const driver = useHostDriver();
let db: DbHandle;
let path: string;
let opened = 0;
const NOW = "2026-03-01T09:00:00.000Z";

const act = <T = unknown>(handle: DbHandle, action: string, payload: unknown = {}) =>
  runAction(handle, action, payload, { user_id: "U1", now: () => NOW }) as Promise<T>;
const listed = (handle: DbHandle = db) => act<ProductRecord[]>(handle, "getProducts");
/** What a read of the whole table answers, to hold the kept list against. */
const fullRead = async (handle: DbHandle = db) =>
  (await handle.all<ProductRow>(PRODUCT_LIST.selectAll)).map(productForUi);

async function openShop(path: string): Promise<DbHandle> {
  await driver.invoke("db_open", { path });
  return createDbHandle(driver.invoke);
}

/** A small seeded generator, so a failing mix can be replayed. */
function generator(seed: number) {
  let state = seed;
  const next = () => {
    state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
    return state / 2_147_483_648;
  };
  return {
    below: (n: number) => Math.floor(next() * n),
    pick: <T>(items: readonly T[]) => items[Math.floor(next() * items.length)],
  };
}

beforeEach(async () => {
  path = join(driver.dataDir, `product-list-${process.pid}-${++opened}.db`);
  db = await openShop(path);
  await migrate(db);
  await insertUser(db, "U1", "سامر");
  // Several share a creation time, so the rowid decides their order.
  for (let i = 0; i < 12; i++) {
    await insertStockedProduct(db, {
      id: `P${i}`,
      code: `62900${i}`,
      name: `صنف ${i}`,
      category: i % 2 ? "مشروبات" : null,
      price_minor: 1_000 + i * 250,
      cost_minor: 500,
      qty_milli: 50_000,
      created_at: `2026-01-0${1 + (i % 4)}T00:00:00.000Z`,
      extra: i % 3 === 0 ? { modifiers: [{ id: "M1", name: "إضافة", price: 5 }] } : {},
    });
  }
});

describe("the kept product list", () => {
  it("answers what a full read answers after every step of random mixes of changes", async () => {
    for (const seed of [1, 7, 42]) {
      const random = generator(seed);
      let made = 0;
      let sold = 0;
      const ids = async () =>
        (await db.all<{ id: string }>("SELECT id FROM products")).map((row) => row.id);
      const steps: Record<string, () => Promise<unknown>> = {
        async sale() {
          const id = random.pick(await fullRead()).id;
          sold += 1;
          return act(db, "completeSaleFast", {
            ...salePayload(`INV-${seed}${sold}-ABC`, [
              { product_id: id, name: "صنف", qty: 1 + random.below(3), price: 10 },
            ]),
          });
        },
        async edit() {
          return act(db, "updateProduct", {
            id: random.pick(await ids()),
            upd: { name: `اسم ${random.below(1000)}`, sell: random.below(90), note: "x" },
          });
        },
        async qty() {
          return act(db, "updateProductQty", {
            id: random.pick(await ids()),
            qty: random.below(9),
          });
        },
        async archive() {
          return act(db, "deleteProduct", { id: random.pick(await fullRead()).id });
        },
        async unarchive() {
          return db.run("UPDATE products SET archived = 0 WHERE id = ?", [
            random.pick(await ids()),
          ]);
        },
        async add() {
          made += 1;
          return act(db, "insertProduct", {
            id: `N${seed}-${made}`,
            name: `جديد ${made}`,
            sell: 5,
            created_at: `2026-01-0${1 + random.below(5)}T00:00:00.000Z`,
          });
        },
        async move() {
          // A creation time changed in place moves the product in the list.
          return db.run("UPDATE products SET created_at = ? WHERE id = ?", [
            `2026-01-0${1 + random.below(5)}T00:00:00.000Z`,
            random.pick(await ids()),
          ]);
        },
        async recipe() {
          const [dish, ingredient] = [random.pick(await ids()), random.pick(await ids())];
          const [has] = await db.all("SELECT 1 FROM recipes WHERE product_id = ?", [dish]);
          if (has) return act(db, "deleteRecipe", { product_id: dish });
          if (dish === ingredient) return null;
          return db.run(
            "INSERT INTO recipes (product_id, updated_by, updated_at) VALUES (?, 'U1', ?)",
            [dish, NOW],
          );
        },
        async importing() {
          made += 1;
          return act(db, "importProducts", {
            items: [
              { name: `مستورد ${made}`, sell: 3, qty: 4 },
              { name: (await fullRead())[0].name, sell: 8, qty: 1 },
            ],
            update_prices: true,
          });
        },
        async undone() {
          // A change rolled back must leave the list as it was.
          const id = random.pick(await ids());
          await db
            .transaction(async () => {
              await db.run("UPDATE products SET name = 'لن يبقى' WHERE id = ?", [id]);
              throw new Error("undo");
            })
            .catch(() => undefined);
        },
      };
      const names = Object.keys(steps);
      await listed();
      for (let step = 0; step < 40; step++) {
        const name = names[random.below(names.length)];
        await steps[name]().catch((error: unknown) => {
          // A refusal of a step is part of the mix; the list must still be right.
          if (!(error instanceof Error) || !("code" in error)) throw error;
        });
        if (random.below(3) === 0) continue; // changes may pile up between reads
        expect(JSON.stringify(await listed()), `seed ${seed}, step ${step} (${name})`).toBe(
          JSON.stringify(await fullRead()),
        );
      }
    }
  });

  it("keeps the records of unchanged products and answers the same list when nothing changed", async () => {
    const first = await listed();
    expect(await listed()).toBe(first);
    await act(db, "completeSaleFast", {
      ...salePayload("INV-1-AAA", [{ product_id: "P3", name: "صنف", qty: 2, price: 10 }]),
    });
    const second = await listed();
    expect(second).not.toBe(first);
    expect(second.filter((record, i) => record !== first[i]).map((record) => record.id)).toEqual([
      "P3",
    ]);
    expect(second.find((record) => record.id === "P3")?.qty).toBe(48);
  });

  it("hands out frozen records, so no caller can change a later answer", async () => {
    const [record] = await listed();
    expect(() => {
      (record as { name: string }).name = "تغيير";
    }).toThrow(TypeError);
    expect(() => (record.modifiers as unknown[]).push({})).toThrow(TypeError);
  });

  /** Renames P5 through a connection of its own, as another program on the file would. */
  function renameFromAnotherConnection(): Promise<void> {
    return writeFromAnotherConnection(
      driver,
      path,
      "UPDATE products SET name = 'من جهاز آخر' WHERE id = 'P5'",
    );
  }

  it("reads the whole list again after another connection wrote to the file", async () => {
    await listed();
    await renameFromAnotherConnection();
    expect((await listed()).find((record) => record.id === "P5")?.name).toBe("من جهاز آخر");
  });

  it("reads the whole list again when another connection wrote beside changes of its own", async () => {
    await listed();
    await db.run("UPDATE products SET name = 'من هذا الجهاز' WHERE id = 'P1'");
    await renameFromAnotherConnection();
    const names = (await listed()).filter((record) => ["P1", "P5"].includes(record.id));
    expect(names.map((record) => record.name)).toEqual(["من هذا الجهاز", "من جهاز آخر"]);
    expect(JSON.stringify(await listed())).toBe(JSON.stringify(await fullRead(db)));
  });

  it("starts over on a new handle of the same file", async () => {
    await listed();
    await db.run("UPDATE products SET name = 'قبل' WHERE id = 'P1'");
    const again = await openShop(path);
    await again.run("UPDATE products SET name = 'بعد' WHERE id = 'P1'");
    expect(JSON.stringify(await listed(again))).toBe(JSON.stringify(await fullRead(again)));
    expect((await listed(again)).find((record) => record.id === "P1")?.name).toBe("بعد");
  });
});
