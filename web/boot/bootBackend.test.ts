// @vitest-environment happy-dom
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bootBackend, BootError } from "./bootBackend";
import { bootDesktop } from "./bootDesktop";
import { BOOT_STEPS, type BootSteps } from "./bootSteps";
import { startShellDouble, type ShellDouble } from "./testing/bootHarness";
import { eventually } from "../test/eventually";

const clock = () => Date.UTC(2026, 2, 1, 9, 0, 0);

// The kitchen link talks to the page's own host, which a test has not got: a double stands in.
const quietKitchen: BootSteps["serveKitchen"] = () => ({
  open: async () => "opened",
  afterInvoke: () => undefined,
  push: () => undefined,
});

function boot(shell: ShellDouble, steps: Partial<BootSteps> = {}) {
  return bootBackend({
    host: shell.host,
    win: window,
    steps: { ...BOOT_STEPS, serveKitchen: quietKitchen, ...steps },
    backendOptions: { now: clock },
  });
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("bootBackend", () => {
  it("opens the data folder's database, installs the bridge and answers auth.status through it", async () => {
    const shell = startShellDouble({ env: { DAFREL_INSTALL_KIND: "restaurant" } });
    const hostCalls = vi.spyOn(shell.host, "invoke");
    await boot(shell);
    expect(hostCalls.mock.calls.filter(([cmd]) => cmd === "app_info")).toHaveLength(1);

    await expect(window.dafrelDesktop!.invoke("auth.status")).resolves.toEqual({
      ok: true,
      data: { setup_done: false, user: null, users: [], linked: null, install_kind: "restaurant" },
    });
    await expect(window.dafrelDesktop!.invoke("status", null)).resolves.toMatchObject({
      ok: true,
      data: { schema_version: 14, db_path: join(shell.driver.dataDir, "dafrel.db") },
    });
    expect(readdirSync(shell.driver.dataDir)).toContain("dafrel.db");
    // The shop network's bridge is the real one, over the host's own commands.
    await expect(window.dafrelLan!.info()).resolves.toMatchObject({ running: false });
    expect(hostCalls.mock.calls.map(([cmd]) => cmd)).toContain("lan_info");
    expect(shell.listens("lan:request")).toBe(true);
    await expect(window.dafrelKitchen!.open(true)).resolves.toBe("opened");
  });

  it("answers every call through the bridge even when the kitchen hook fails", async () => {
    const shell = startShellDouble();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const seen: string[] = [];
    await boot(shell, {
      serveKitchen: () => ({
        open: async () => "opened",
        push: () => undefined,
        afterInvoke(op) {
          seen.push(op);
          if (op === "auth.status") throw new Error("kitchen gone");
          return op === "no.such" ? Promise.reject(new Error("push failed")) : undefined;
        },
      }),
    });

    await expect(window.dafrelDesktop!.invoke("auth.status")).resolves.toMatchObject({ ok: true });
    await expect(window.dafrelDesktop!.invoke("no.such")).resolves.toEqual({
      ok: false,
      code: "UNKNOWN_OP",
      message: "عملية غير معروفة: no.such",
    });
    await expect(window.dafrelKitchen!.open()).resolves.toBe("opened");
    await eventually(() => expect(console.error).toHaveBeenCalledTimes(2));
    expect(seen).toEqual(["auth.status", "no.such"]);
    expect(console.error).toHaveBeenCalledWith(
      "[dafrel] kitchen update failed",
      new Error("kitchen gone"),
    );
  });

  it("starts the shop network at boot only when lan.config answers enabled", async () => {
    const shell = startShellDouble();
    const starts: string[] = [];
    const createLanBridge: BootSteps["createLanBridge"] = () => ({
      start: async () => {
        starts.push("start");
        return { running: true, port: 8765, addresses: [] };
      },
      stop: async () => null,
      info: async () => ({ running: false, port: 0, addresses: [] }),
    });
    await boot(shell, { createLanBridge });
    await window.dafrelDesktop!.invoke("auth.setup", { name: "سامر", pin: "1234" });
    await window.dafrelDesktop!.invoke("db", {
      action: "upsertShop",
      payload: { lan_enabled: true },
    });
    expect(starts).toEqual([]);

    await boot(shell, { createLanBridge });
    await eventually(() => expect(starts).toEqual(["start"]));
  });

  it("on a close request shuts the backend down, closes the database, then destroys the window", async () => {
    const shell = startShellDouble();
    await boot(shell);
    await window.dafrelDesktop!.invoke("auth.setup", { name: "سامر", pin: "1234" });

    shell.requestClose();
    expect(shell.shellCalls).toEqual([]);
    await eventually(() => expect(shell.shellCalls).toEqual(["window.destroy"]));
    await expect(shell.driver.invoke("db_all", { sql: "SELECT 1", params: [] })).rejects.toBe(
      "قاعدة البيانات غير مفتوحة",
    );
    await expect(window.dafrelDesktop!.invoke("auth.status")).resolves.toMatchObject({
      ok: false,
      code: "SHUTTING_DOWN",
    });
  });

  it("hands the bridge to the backend self test and installs no close handler when one is asked for", async () => {
    const shell = startShellDouble({ env: { DAFREL_SELFTEST: "8080" } });
    const runSelftest = vi.fn(async () => undefined);
    await boot(shell, { runSelftest });

    expect(runSelftest).toHaveBeenCalledWith(
      window.dafrelDesktop!.invoke,
      shell.driver.dataDir,
      8080,
    );
    expect(shell.listens("window:close-requested")).toBe(false);
  });

  it.each([
    [
      "a folder stands where the file should be",
      (dir: string) => mkdirSync(join(dir, "dafrel.db")),
      "unable to open database file",
    ],
    [
      "the file is not a database",
      (dir: string) => writeFileSync(join(dir, "dafrel.db"), "not a database ".repeat(512)),
      "file is not a database",
    ],
  ])("stops with the reason and the data folder when %s", async (_case, spoil, reason) => {
    const shell = startShellDouble();
    spoil(shell.driver.dataDir);

    const failure = await boot(shell).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BootError);
    expect(failure).toMatchObject({ reason, dataDir: shell.driver.dataDir });
    expect(window.dafrelDesktop).toBeUndefined();
    expect(shell.listens("window:close-requested")).toBe(false);
  });
});

describe("bootDesktop", () => {
  const withPageBridge = () => {
    window.webkit = {
      messageHandlers: { dafrelHost: { postMessage: () => Promise.reject("unused") } },
    };
  };
  afterEach(() => {
    delete window.webkit;
  });

  it("does nothing outside the desktop shell", async () => {
    const load = vi.fn();
    await expect(bootDesktop(load)).resolves.toEqual({ kind: "outside" });
    expect(load).not.toHaveBeenCalled();
  });

  it("turns a boot that stopped before the bridge into the failed state with its reason and folder", async () => {
    withPageBridge();
    const shell = startShellDouble();
    mkdirSync(join(shell.driver.dataDir, "dafrel.db"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    const outcome = await bootDesktop(async () => ({ BootError, bootBackend: () => boot(shell) }));
    expect(outcome).toEqual({
      kind: "failed",
      reason: "unable to open database file",
      dataDir: shell.driver.dataDir,
    });
    expect(console.error).toHaveBeenCalledWith("[dafrel] boot failed", expect.any(BootError));
  });

  it("keeps the running state when a step after the bridge fails", async () => {
    withPageBridge();
    const shell = startShellDouble({ env: { DAFREL_SELFTEST: "8080" } });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const runSelftest = async () => Promise.reject("self test port in use");

    const outcome = await bootDesktop(async () => ({
      BootError,
      bootBackend: () => boot(shell, { runSelftest }),
    }));
    expect(outcome).toEqual({ kind: "running", bootError: "self test port in use" });
    await expect(window.dafrelDesktop!.invoke("auth.status")).resolves.toMatchObject({ ok: true });
  });

  it("says so when the boot module itself cannot load", async () => {
    withPageBridge();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const outcome = await bootDesktop(() =>
      Promise.reject(new TypeError("Importing a module script failed.")),
    );
    expect(outcome).toEqual({
      kind: "failed",
      reason: "Importing a module script failed.",
      dataDir: null,
    });
  });
});
