// A restore must never leave the shop without its data: not when the file it is given is not a
// whole database of this program, and not when the host process dies at any of its steps.
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { basename, join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { HostDriver } from "../../test/hostDriver";
import { SCHEMA_VERSION } from "../../storage/migrate";
import {
  copyOfFolder,
  shopFolderWithSnapshot,
  signInOwner,
  startAndLook,
  startOn,
  writeDatabase,
} from "../testing/interruptedShop";
import { NOT_A_BACKUP_MESSAGE } from "./restoreFrom";
import { MissingDataFileError } from "./shopSnapshots";
import { setSnapshotsAside } from "../../boot/startRestore";
import { startHostDriver } from "../../test/hostDriver";
import { startFilesOf } from "../testing/shopWithSales";

const OLD_USERS = ["سامر", "ليلى"];
const RESTORED_USERS = ["سامر"];

let shop: { dataDir: string; snapshot: string };
let oneTable: string;
let failingMigration: string;

beforeAll(async () => {
  shop = await shopFolderWithSnapshot();
  // Passes the file check (it has invoices) but holds nothing else of a shop.
  oneTable = join(shop.dataDir, "backups", "dafrel-one-table.db");
  await writeDatabase(oneTable, [
    "CREATE TABLE invoices (id TEXT PRIMARY KEY)",
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    `INSERT INTO schema_version VALUES (${SCHEMA_VERSION})`,
  ]);
  // At version 5 with a table that the sixth script creates: its migration fails.
  failingMigration = join(shop.dataDir, "backups", "dafrel-failing-migration.db");
  await writeDatabase(failingMigration, [
    "CREATE TABLE invoices (id TEXT PRIMARY KEY)",
    "CREATE TABLE recipes (id TEXT PRIMARY KEY)",
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version VALUES (5)",
  ]);
}, 60_000);

afterEach(() => {
  vi.restoreAllMocks();
});

const dataFiles = (dataDir: string) => readdirSync(dataDir).sort();

describe("a restore of a file that is not a whole database of this program", () => {
  it.each([
    [
      "holds only an invoices table",
      () => oneTable,
      { ok: false, code: "INVALID", message: NOT_A_BACKUP_MESSAGE },
    ],
    ["fails its migration", () => failingMigration, { ok: false, code: "INTERNAL" }],
  ])("is refused when it %s, and the old data stay open", async (_case, file, answer) => {
    const dataDir = copyOfFolder(shop.dataDir);
    const test = await startOn(dataDir);
    await signInOwner(test);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const before = dataFiles(dataDir);

    const source = join(dataDir, "backups", file().split("/").pop()!);
    await expect(test.invoke("restoreBackup", { path: source })).resolves.toMatchObject(answer);
    expect(dataFiles(dataDir)).toEqual(before);
    const status = await test.call("auth.status", {});
    expect(status.users.map((user) => user.name).sort()).toEqual(OLD_USERS);
    await test.driver.close();
    expect(await startAndLook(dataDir)).toEqual({
      users: OLD_USERS,
      integrity: "ok",
      leftovers: [],
    });
  });
});

describe("a live file that vanishes during the swap", () => {
  it("is not replaced by an empty database: the backend stays closed and the next start brings the data back", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    const live = join(dataDir, "dafrel.db");
    const test = await startOn(dataDir);
    await signInOwner(test);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const rename = test.platform.fs.rename;
    vi.spyOn(test.platform.fs, "rename").mockImplementation(async (from, to) => {
      if (!from.endsWith(".restore.partial")) return rename(from, to);
      rmSync(live);
      throw "Input/output error (os error 5)";
    });

    const source = join(dataDir, "backups", shop.snapshot.split("/").pop()!);
    // The disk's I/O error is told as the disk failing.
    await expect(test.invoke("restoreBackup", { path: source })).resolves.toMatchObject({
      ok: false,
      code: "DISK_FAILING",
    });
    expect(existsSync(live)).toBe(false);
    await expect(test.invoke("auth.status", {})).resolves.toMatchObject({ ok: false });
    await test.driver.close();

    expect(await startAndLook(dataDir)).toEqual({
      users: OLD_USERS,
      integrity: "ok",
      leftovers: [],
    });
  });
});

describe("a start after an interrupted backup or restore", () => {
  it("removes the copies it left and brings set-aside data back when the live file is missing", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    const aside = join(dataDir, "dafrel.db.before-restore-2026-03-01T10-00-00-000Z");
    renameSync(join(dataDir, "dafrel.db"), aside);
    const leftovers = [
      "dafrel.db.restore.partial",
      "dafrel.db.restore.partial-wal",
      ".dafrel-write-0a1b2c3d.partial",
      "backups/dafrel-2026-03-01T10-00-00-000Z.db.partial",
      "backups/dafrel-2026-03-01T10-00-00-000Z.db.partial-journal",
    ];
    for (const name of leftovers) writeFileSync(join(dataDir, name), "cut short");
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    expect(await startAndLook(dataDir)).toEqual({
      users: OLD_USERS,
      integrity: "ok",
      leftovers: [],
    });
    expect(existsSync(aside)).toBe(true);
  });

  it("lets a restore cut after its swap stand, and removes the copy it set aside", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    const live = join(dataDir, "dafrel.db");
    const aside = join(dataDir, "dafrel.db.before-restore-2026-03-01T10-00-00-000Z");
    copyFileSync(live, aside);
    writeFileSync(join(dataDir, "dafrel.db.restoring"), aside);
    for (const suffix of ["-wal", "-shm"]) rmSync(live + suffix, { force: true });
    copyFileSync(join(dataDir, "backups", basename(shop.snapshot)), live);

    expect(await startAndLook(dataDir)).toEqual({
      users: RESTORED_USERS,
      integrity: "ok",
      leftovers: [],
    });
    expect(existsSync(aside)).toBe(false);
  });

  it("never removes the live file when a marker names it", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    writeFileSync(join(dataDir, "dafrel.db.restoring"), join(dataDir, "dafrel.db"));
    expect(await startAndLook(dataDir)).toEqual({
      users: OLD_USERS,
      integrity: "ok",
      leftovers: [],
    });
    expect(existsSync(join(dataDir, "dafrel.db"))).toBe(true);
  });

  it("opens the shop also when a folder's leftovers cannot be removed", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    // A folder named like a leftover: removing it as a file fails.
    mkdirSync(join(dataDir, "backups", "dafrel-x.db.partial"));
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect((await startAndLook(dataDir)).users).toEqual(OLD_USERS);
    expect(logged).toHaveBeenCalledWith(
      "[dafrel] removing leftover copies failed in",
      join(dataDir, "backups"),
      expect.anything(),
    );
  });

  it("where there are neither live nor set-aside data, stops beside the shop's snapshots, and opens a fresh shop once they are set aside", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    rmSync(join(dataDir, "dafrel.db"));
    await expect(startAndLook(dataDir)).rejects.toBeInstanceOf(MissingDataFileError);
    const driver = startHostDriver({ dataDir });
    await setSnapshotsAside(await startFilesOf(driver));
    await driver.close();
    expect(await startAndLook(dataDir)).toEqual({ users: [], integrity: "ok", leftovers: [] });
  });
});

/** Runs one restore, with the host killed once it has answered `killAfter` requests (never when null). */
async function restoreKilledAfter(dataDir: string, source: string, killAfter: number | null) {
  let driver: HostDriver | undefined;
  let counting = false;
  let answered = 0;
  const test = await startOn(dataDir, {
    wrap: (invoke) => async (cmd, args, window) => {
      const value = await invoke(cmd, args, window);
      if (counting && ++answered === killAfter) {
        await driver!.kill();
        throw "host killed";
      }
      return value as never;
    },
  });
  driver = test.driver;
  await signInOwner(test);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  counting = true;
  const result = await test.invoke("restoreBackup", { path: source });
  counting = false;
  await test.driver.close();
  return { result, requests: answered };
}

describe("a restore whose host is killed after each of its requests in turn", () => {
  it.each([
    ["a snapshot of the shop", () => shop.snapshot, [OLD_USERS, RESTORED_USERS]],
    ["the one-table file", () => oneTable, [OLD_USERS]],
  ])(
    "of %s leaves the old or the restored data whole at the next start, never an empty shop",
    async (_case, file, allowed) => {
      const name = file().split("/").pop()!;
      const whole = copyOfFolder(shop.dataDir);
      const { result, requests } = await restoreKilledAfter(
        whole,
        join(whole, "backups", name),
        null,
      );
      expect(result.ok).toBe(allowed.length === 2);
      expect(requests).toBeGreaterThan(20);

      const round = async (killAfter: number) => {
        const dataDir = copyOfFolder(shop.dataDir);
        const { result } = await restoreKilledAfter(
          dataDir,
          join(dataDir, "backups", name),
          killAfter,
        );
        const started = await startAndLook(dataDir);
        const setAside = readdirSync(dataDir).filter((name) => name.includes(".before-restore-"));
        rmSync(dataDir, { recursive: true, force: true });
        return { killAfter, answered: result.ok, ...started, setAside };
      };
      const rounds = [];
      // A few rounds at once: each is two short-lived host processes.
      for (let first = 1; first <= requests; first += 4) {
        const batch = [first, first + 1, first + 2, first + 3].filter(
          (killAfter) => killAfter <= requests,
        );
        rounds.push(...(await Promise.all(batch.map(round))));
      }
      for (const { killAfter, answered, ...started } of rounds) {
        // A restore that was answered stays done; one that was not may have happened or not.
        expect(
          answered ? [RESTORED_USERS] : allowed,
          `killed after request ${killAfter}`,
        ).toContainEqual(started.users);
        expect(started, `killed after request ${killAfter}`).toMatchObject({
          integrity: "ok",
          leftovers: [],
          setAside: [],
        });
      }
      // Only a kill in the last steps leaves the restore answered: once the restored data are
      // open, marking the backup taken before it, removing the set-aside copy and the marker (a
      // later start finishes them) and the backup of the restored data never undo it.
      const firstAnswered = rounds.findIndex((round) => round.answered);
      const answeredTail = firstAnswered === -1 ? [] : rounds.slice(firstAnswered);
      expect(answeredTail.every((round) => round.answered)).toBe(true);
      expect(rounds.length - answeredTail.length).toBeGreaterThan(20);
    },
    240_000,
  );
});
