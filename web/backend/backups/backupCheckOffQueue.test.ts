// A backup's check reads only its own copy, so it runs outside the main queue: sales go on while
// it runs, while runs still never overlap and a restore waits for the run under way.
import { copyFileSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostDriver } from "../../test/hostDriver";
import { salePayload } from "../../test/postingFixture";
import {
  copyOfFolder,
  rowsIn,
  shopFolderWithSnapshot,
  signInOwner,
  startOn,
} from "../testing/interruptedShop";
import type { TestBackend } from "../testing/backendHarness";
import { createdAtOfName, snapshotFileName } from "../../domain/backups/snapshotNames";
import { SNAPSHOT_FAILED } from "../../domain/backups/backupWords";
import { leftToRight } from "../../domain/isolates";
import { BACKUP_GONE_MESSAGE } from "./restoreFrom";

afterEach(() => {
  vi.restoreAllMocks();
});

interface HeldCheck {
  file: string;
  pass(): void;
  fail(text: string): void;
}

/**
 * The host steps of backups and restores in the order they were sent, with every check of a
 * backup's partial copy held until the test lets it go.
 */
function heldChecks() {
  const steps: string[] = [];
  const waiting: HeldCheck[] = [];
  const wakers: Array<(check: HeldCheck) => void> = [];
  const wrap =
    (invoke: HostDriver["invoke"]): HostDriver["invoke"] =>
    async (cmd, args = {}, window) => {
      const file = (key: string) => basename(String(args[key]));
      if (cmd === "db_vacuum_into") steps.push(`snapshot ${file("path")}`);
      if (cmd === "fs_rename") steps.push(`rename ${file("from")}`);
      if (cmd === "db_verify") {
        steps.push(`check ${file("path")}`);
        // A snapshot's copy; a restore's own copy beside the live file goes unheld.
        if (/^dafrel-.*\.partial$/.test(file("path"))) {
          const verdict = await new Promise<string | null>((settle) => {
            const check: HeldCheck = {
              file: file("path"),
              pass: () => settle(null),
              fail: (text) => settle(text),
            };
            const woken = wakers.shift();
            if (woken) woken(check);
            else waiting.push(check);
          });
          if (verdict !== null) throw verdict;
        }
      }
      return invoke(cmd, args, window);
    };
  return {
    wrap,
    steps,
    /** The next check of a partial copy once it has begun. */
    next: () =>
      new Promise<HeldCheck>((wake) => {
        const check = waiting.shift();
        if (check) wake(check);
        else wakers.push(wake);
      }),
  };
}

let saleCount = 0;
async function sell(test: TestBackend): Promise<string> {
  const id = `INV-${5000 + ++saleCount}-CHK`;
  const answer = await test.call("db", {
    action: "completeSaleFast",
    payload: salePayload(id, [{ product_id: null, name: "خدمة", qty: 1, price: 50 }]),
  });
  return (answer as { invoice: { id: string } }).invoice.id;
}

async function startHeld(options: { stick?: boolean } = {}) {
  const shop = await shopFolderWithSnapshot();
  const dataDir = copyOfFolder(shop.dataDir);
  const stick = join(dataDir, "stick");
  if (options.stick) {
    mkdirSync(stick);
    writeFileSync(
      join(dataDir, "device-config.json"),
      JSON.stringify({ external_backup_dir: stick }),
    );
  }
  const checks = heldChecks();
  const test = await startOn(dataDir, { wrap: checks.wrap });
  await signInOwner(test);
  const backups = join(dataDir, "backups");
  return { test, checks, snapshot: join(backups, basename(shop.snapshot)), backups, stick };
}

describe("a backup's check", () => {
  it("lets a sale sent while it runs be answered before it ends", async () => {
    const { test, checks, backups } = await startHeld();
    const backup = test.call("backupNow", {});
    const check = await checks.next();

    await expect(sell(test)).resolves.toMatch(/-CHK$/);
    expect(readdirSync(backups)).toContain(check.file);

    check.pass();
    const run = await backup;
    expect(readdirSync(backups)).toContain(run.internal.file);
    expect(readdirSync(backups).filter((name) => name.endsWith(".partial"))).toEqual([]);
  });

  it("that fails removes the partial copy, names no snapshot and answers the check's error", async () => {
    const { test, checks, backups } = await startHeld();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const before = readdirSync(backups).sort();
    const backup = test.invoke("backupNow", {});
    const check = await checks.next();
    check.fail("backup integrity check failed: page 7 is never used");

    // Our words first, the check's own after.
    await expect(backup).resolves.toEqual({
      ok: false,
      code: "BACKUP_FAILED",
      message: `${SNAPSHOT_FAILED}. رسالة النظام: ${leftToRight("backup integrity check failed: page 7 is never used")}`,
    });
    expect(logged).toHaveBeenCalledWith(
      "[dafrel] backup failed:",
      "backup integrity check failed: page 7 is never used",
    );
    expect(readdirSync(backups).sort()).toEqual(before);
    expect(checks.steps.filter((step) => step.startsWith("rename"))).toEqual([]);
    // The next run goes ahead as usual.
    const next = test.call("backupNow", {});
    (await checks.next()).pass();
    const { internal } = await next;
    expect(readdirSync(backups)).toContain(internal.file);
  });
});

describe("a backup's snapshot", () => {
  it("lets a sale sent while it is made be answered before it ends, and holds none of it", async () => {
    const shop = await shopFolderWithSnapshot();
    let release: () => void = () => undefined;
    let begun: () => void = () => undefined;
    const snapshotBegun = new Promise<void>((wake) => (begun = wake));
    const test = await startOn(copyOfFolder(shop.dataDir), {
      wrap: (invoke) => async (cmd, args, window) => {
        if (cmd === "db_vacuum_into") {
          begun();
          await new Promise<void>((go) => (release = go));
        }
        return invoke(cmd, args, window);
      },
    });
    await signInOwner(test);
    const backup = test.call("backupNow", {});
    await snapshotBegun;

    const sold = await sell(test);
    release();
    const run = await backup;
    const invoices = await rowsIn<{ id: string }>(run.internal.path, "SELECT id FROM invoices");
    expect(invoices.map((row) => row.id)).toContain(sold);
  });
});

describe("backup runs", () => {
  it("copy to the stick the snapshot they checked: both copies hold the same invoices", async () => {
    const { test, checks } = await startHeld({ stick: true });
    await sell(test);
    const backup = test.call("backupNow", {});
    const internalCheck = await checks.next();
    // Sold while the internal copy is checked: in neither copy of this run.
    const soldDuring = await sell(test);
    internalCheck.pass();
    (await checks.next()).pass();
    const run = await backup;

    expect(run.external).toMatchObject({ ok: true, backup: { file: run.internal.file } });
    const invoices = async (path: string) =>
      (await rowsIn<{ id: string }>(path, "SELECT id FROM invoices ORDER BY id")).map((r) => r.id);
    const internal = await invoices(run.internal.path);
    expect(internal).toHaveLength(1);
    expect(internal).not.toContain(soldDuring);
    if (run.external?.ok) expect(await invoices(run.external.backup.path)).toEqual(internal);
  });

  it("asked for at once are one run, answered alike", async () => {
    const { test, checks, backups } = await startHeld();
    const before = readdirSync(backups).length;
    const both = Promise.all([test.call("backupNow", {}), test.call("backupNow", {})]);
    (await checks.next()).pass();

    const [first, second] = await both;
    expect(second).toEqual(first);
    expect(readdirSync(backups)).toHaveLength(before + 1);
    expect(checks.steps.filter((step) => step.startsWith("snapshot"))).toHaveLength(1);
  });

  it("asked for during a check wait for that run: one run's steps never mix with another's", async () => {
    const { test, checks } = await startHeld();
    const first = test.call("backupNow", {});
    const firstCheck = await checks.next();
    const second = test.call("backupNow", {});
    await sell(test);
    expect(checks.steps.filter((step) => step.startsWith("snapshot"))).toHaveLength(1);

    firstCheck.pass();
    (await checks.next()).pass();
    const runs = [await first, await second];
    expect(runs[1].internal.file > runs[0].internal.file).toBe(true);
    expect(checks.steps).toEqual(
      runs.flatMap((run) => [
        `snapshot ${run.internal.file}.partial`,
        `check ${run.internal.file}.partial`,
        `rename ${run.internal.file}.partial`,
      ]),
    );
  });
});

describe("a restore asked for during a backup's check", () => {
  it("waits for that backup to end, then restores", async () => {
    const { test, checks, snapshot } = await startHeld();
    const backup = test.call("backupNow", {});
    const check = await checks.next();
    const restore = test.call("restoreBackup", { path: snapshot });
    // Sales still go through meanwhile, and the restore has not begun.
    await sell(test);
    await sell(test);
    expect(checks.steps.some((step) => step === `check ${basename(snapshot)}`)).toBe(false);

    check.pass();
    const run = await backup;
    // The restore's own backup, taken before the swap, and the backup of the restored data.
    (await checks.next()).pass();
    (await checks.next()).pass();
    await expect(restore).resolves.toMatchObject({ restored: snapshot });
    const restoreBegins = checks.steps.indexOf(`check ${basename(snapshot)}`);
    expect(checks.steps.indexOf(`rename ${run.internal.file}.partial`)).toBeLessThan(restoreBegins);
    const status = await test.call("auth.status", {});
    expect(status.users.map((user) => user.name)).toEqual(["سامر"]);
  });

  it("checks the owner again when the wait ends: a cashier signed in meanwhile is refused", async () => {
    const { test, checks, snapshot } = await startHeld();
    const backup = test.call("backupNow", {});
    const check = await checks.next();
    const restore = test.invoke("restoreBackup", { path: snapshot });
    await test.call("auth.logout", {});
    const { users } = await test.call("auth.status", {});
    const cashier = users.find((user) => user.name === "ليلى")!;
    await test.call("auth.login", { user_id: cashier.id, pin: "5678" });

    check.pass();
    await backup;
    // A restore that went ahead would hold at its own backup's check: let that one pass.
    void checks.next().then((next) => next.pass());
    await expect(restore).resolves.toMatchObject({ ok: false, code: "FORBIDDEN" });
    expect(checks.steps).not.toContain(`check ${basename(snapshot)}`);
    const after = await test.call("auth.status", {});
    expect(after.users.map((user) => user.name).sort()).toEqual(["سامر", "ليلى"]);
  });

  it("of a snapshot the run it waited behind pruned says the backup is gone", async () => {
    const { test, checks, snapshot, backups } = await startHeld();
    // Thirty snapshots newer than the one to restore: the run's pruning takes it.
    const taken = Date.parse(createdAtOfName(basename(snapshot)));
    for (let i = 1; i <= 30; i++) {
      copyFileSync(snapshot, join(backups, snapshotFileName(taken + i * 60_000)));
    }
    const backup = test.call("backupNow", {});
    const check = await checks.next();
    const restore = test.invoke("restoreBackup", { path: snapshot });
    check.pass();
    await backup;

    await expect(restore).resolves.toEqual({
      ok: false,
      code: "NOT_FOUND",
      message: BACKUP_GONE_MESSAGE,
    });
    expect(readdirSync(backups)).toHaveLength(30);
  });
});
