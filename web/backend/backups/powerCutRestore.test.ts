// Restores cut by a power cut at their events in turn: every start finds the old or the restored
// data whole, an answered restore stays done, a refused one leaves the old data, no copy is left.
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  cutShopTemplate,
  OLD_USERS,
  RESTORED_USERS,
  sweep,
  type CutRound,
  type CutShop,
} from "../testing/powerCutRounds";

let shop: CutShop;
beforeAll(async () => {
  shop = await cutShopTemplate();
}, 60_000);
afterEach(() => {
  vi.restoreAllMocks();
});

function expectWholeStart(round: CutRound, allowed: string[][]) {
  const at = `cut at ${round.cutAt ?? "the end"}`;
  expect(round.started.integrity, at).toBe("ok");
  expect(round.started.sales, at).toEqual(shop.sales);
  expect(round.started.leftovers, at).toEqual([]);
  expect(allowed, at).toContainEqual(round.started.users);
}

describe("a restore cut by a power cut", () => {
  it.each([
    ["a program snapshot", "snapshot"],
    ["a copy of a live WAL-mode file", "walCopy"],
  ] as const)(
    "of %s stays done once answered, and is whole before",
    async (_case, file) => {
      const rounds = await sweep(shop, {
        act: (test, dataDir) =>
          test.invoke("restoreBackup", { path: join(dataDir, "backups", shop.files[file]) }),
      });
      expect(rounds[0].answered).toMatchObject({ ok: true });
      for (const round of rounds) {
        expectWholeStart(
          round,
          round.answered?.ok ? [RESTORED_USERS] : [OLD_USERS, RESTORED_USERS],
        );
      }
      expect(rounds.length).toBeGreaterThan(5);
    },
    300_000,
  );

  it.each([
    ["fails its migration", "failingMigration", "INTERNAL"],
    ["holds a single table", "oneTable", "INVALID"],
  ] as const)(
    "of a file that %s leaves the old data, whenever it is cut",
    async (_case, file, code) => {
      const rounds = await sweep(shop, {
        act: (test, dataDir) =>
          test.invoke("restoreBackup", { path: join(dataDir, "backups", shop.files[file]) }),
      });
      expect(rounds[0].answered).toMatchObject({ ok: false, code });
      for (const round of rounds) expectWholeStart(round, [OLD_USERS]);
      expect(rounds.length).toBeGreaterThan(5);
    },
    300_000,
  );
});
