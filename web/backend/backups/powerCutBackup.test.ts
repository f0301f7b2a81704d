// A backup and a device configuration write cut by a power cut at their events in turn: every
// answered snapshot exists and passes its check, the data open whole, no copy is left behind.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { BackupRun } from "./backupTypes";
import {
  cutShopTemplate,
  OLD_USERS,
  STICK,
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

function expectWholeStart(round: CutRound) {
  const at = `cut at ${round.cutAt ?? "the end"}`;
  expect(round.started, at).toMatchObject({
    integrity: "ok",
    leftovers: [],
    users: OLD_USERS,
    sales: shop.sales,
  });
}

describe("a power cut", () => {
  it("during or after backupNow keeps every answered snapshot, in both folders, whole", async () => {
    const checks = new Map<number | null, unknown[]>();
    const rounds = await sweep(shop, {
      act: (test) => test.invoke("backupNow", {}),
      look: (round) => ({
        async more(started) {
          if (!round.answered?.ok) return;
          const run = round.answered.data as BackupRun;
          const paths = [
            run.internal.path,
            ...(run.external?.ok ? [run.external.backup.path] : []),
          ];
          checks.set(
            round.cutAt,
            await Promise.all(
              paths.map((path) =>
                started.driver.invoke("db_verify", { path }).catch((error) => error),
              ),
            ),
          );
        },
      }),
    });
    const answered = rounds[0].answered;
    expect(answered).toMatchObject({ ok: true, data: { external: { ok: true } } });
    expect((answered as { data: BackupRun }).data.external).toMatchObject({
      ok: true,
      backup: { path: expect.stringContaining(STICK) },
    });
    for (const round of rounds) {
      expectWholeStart(round);
      if (round.answered?.ok)
        expect(checks.get(round.cutAt), `cut at ${round.cutAt}`).toEqual([null, null]);
    }
    expect(rounds.length).toBeGreaterThan(5);
  }, 300_000);

  it("during or after a device configuration write leaves the old or the new file whole", async () => {
    const rounds = await sweep(shop, { act: (test) => test.invoke("clearExternalBackup", {}) });
    expect(rounds[0].answered).toMatchObject({ ok: true });
    for (const round of rounds) {
      expectWholeStart(round);
      const config = JSON.parse(readFileSync(join(round.dataDir, "device-config.json"), "utf8"));
      const choices = round.answered?.ok
        ? [{}]
        : [{}, { external_backup_dir: join(round.dataDir, STICK) }];
      expect(choices, `cut at ${round.cutAt}`).toContainEqual(config);
    }
    expect(rounds.length).toBeGreaterThan(1);
  }, 300_000);
});
