import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { CLIENT_LIST, DEBT_LIST } from "./clientLists";
import {
  clientForUi,
  debtTxnForUi,
  type ClientRecord,
  type ClientRow,
  type DebtTxnRecord,
  type DebtTxnRow,
} from "./clientRecords";

const driver = useHostDriver();
let db: DbHandle;
const NOW = "2026-03-01T09:00:00.000Z";

const act = <T = unknown>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "U1", now: () => NOW }) as Promise<T>;
/** The two lists as the actions answer them, and as full reads of the tables answer them. */
const listed = async () => [
  await act<ClientRecord[]>("getClients"),
  await act<DebtTxnRecord[]>("getDebtTxns"),
];
const fullReads = async () => [
  (await db.all<ClientRow>(CLIENT_LIST.selectAll)).map(clientForUi),
  (await db.all<DebtTxnRow>(DEBT_LIST.selectAll)).map(debtTxnForUi),
];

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
  db = await openMigratedDatabase(driver);
  await insertUser(db, "U1", "سامر");
  await insertStockedProduct(db, { id: "A", name: "كولا", price_minor: 5_000, qty_milli: 1e6 });
  for (let i = 0; i < 6; i++) {
    await act("insertClient", {
      id: `C${i}`,
      name: `زبون ${i}`,
      phone: `09${i}`,
      created_at: `2026-01-0${1 + (i % 3)}T00:00:00.000Z`,
    });
  }
});

describe("the kept client and debt lists", () => {
  it("answer what full reads answer after every step of random mixes of changes", async () => {
    for (const seed of [3, 11, 29]) {
      const random = generator(seed);
      let made = 0;
      const clientIds = async () =>
        (await db.all<{ id: string }>("SELECT id FROM clients")).map((row) => row.id);
      const steps: Record<string, () => Promise<unknown>> = {
        async creditSale() {
          made += 1;
          const client = random.pick(await clientIds());
          return act(
            "completeSaleFast",
            salePayload(
              `INV-${seed}${made}-DBT`,
              [{ product_id: "A", name: "كولا", qty: 1, price: 50 }],
              { payment: "debt", created_at: `2026-01-0${1 + random.below(5)}T08:00:00.000Z` },
              { client: { id: client }, debt_txn: { client_id: client, amount: 1 } },
            ),
          );
        },
        async payment() {
          return act("insertDebtTxn", {
            client_id: random.pick(await clientIds()),
            type: "payment",
            amount: 1 + random.below(40),
          });
        },
        async rename() {
          return act("updateClient", {
            id: random.pick(await clientIds()),
            upd: { name: `اسم ${random.below(1000)}`, note: "x" },
          });
        },
        async add() {
          made += 1;
          return act("insertClient", {
            name: `جديد ${made}`,
            created_at: `2026-01-0${1 + random.below(5)}T00:00:00.000Z`,
          });
        },
        async remove() {
          return act("deleteClient", { id: random.pick(await clientIds()) });
        },
        async importing() {
          made += 1;
          return act("importClients", {
            clients: [{ name: `مستورد ${made}`, phone: `0${made}` }],
          });
        },
        async undone() {
          const client = random.pick(await clientIds());
          await db
            .transaction(async () => {
              await db.run("UPDATE clients SET name = 'لن يبقى' WHERE id = ?", [client]);
              await db.run(
                "INSERT INTO debt_txns (client_id, type, amount_minor, created_by, created_at) VALUES (?, 'debt', 5, 'U1', ?)",
                [client, NOW],
              );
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
          if (!(error instanceof Error) || !("code" in error)) throw error;
        });
        if (random.below(3) === 0) continue;
        expect(JSON.stringify(await listed()), `seed ${seed}, step ${step} (${name})`).toBe(
          JSON.stringify(await fullReads()),
        );
      }
      const [, debts] = await listed();
      expect(debts.length, `seed ${seed}: the mix wrote debt rows`).toBeGreaterThan(3);
    }
  });

  it("shows a client's new name on every one of its debt movements", async () => {
    await act("insertDebtTxn", { client_id: "C2", type: "debt", amount: 10 });
    await act("insertDebtTxn", { client_id: "C2", type: "payment", amount: 4 });
    await listed();
    await act("updateClient", { id: "C2", upd: { name: "أبو سمير" } });
    const [, debts] = await listed();
    expect(debts.map((debt) => debt.client_name)).toEqual(["أبو سمير", "أبو سمير"]);
  });
});
