// The backend's boot in the main window: platform, backend, bridge globals, the steps that run
// beside it, and the close handler.
import { createBackend, type Backend } from "../backend/createBackend";
import { MissingDataFileError } from "../backend/backups/shopSnapshots";
import { failure, INTERNAL_MESSAGE, type OpResult } from "../backend/envelope";
import type { MissingData } from "./bootDesktop";
import type { BootHost } from "./bootHost";
import type { LanBridge, OperationRunner } from "./bridgeGlobals";
import { installCloseHandler } from "./closeHandler";
import { forwardDownloadFailures } from "./downloadFailures";
import * as pageHost from "./host";
import { BOOT_STEPS, type BootSteps } from "./bootSteps";
import type { KitchenLink } from "./kitchenLink";
import { createPlatform } from "./platform";
import type { AppInfo } from "./platform.types";
import { dispatchProgress } from "./progressEvents";

export type IntervalFn = (callback: () => void, ms: number) => unknown;

interface BootDeps {
  host: BootHost;
  win: Window;
  steps: BootSteps;
  /** Extra options of the backend (tests pass a clock). */
  backendOptions?: Parameters<typeof createBackend>[1];
}

export type BootOptions = Partial<BootDeps>;

/**
 * A boot that stopped: the reason as text, the data folder when it was known, and what stood
 * beside a missing or empty data file.
 */
export class BootError extends Error {
  readonly reason: string;
  readonly dataDir: string | null;
  readonly missing: MissingData | null;

  constructor(cause: unknown, dataDir: string | null) {
    const reason =
      typeof cause === "string" ? cause : cause instanceof Error ? cause.message : String(cause);
    super(reason, { cause });
    this.name = "BootError";
    this.reason = reason;
    this.dataDir = dataDir;
    this.missing =
      cause instanceof MissingDataFileError
        ? { state: cause.state, snapshots: cause.snapshots }
        : null;
  }
}

function dispatchPageEvent(win: Window, name: string, detail?: unknown): void {
  win.dispatchEvent(detail === undefined ? new Event(name) : new CustomEvent(name, { detail }));
}

// The bridge's invoke: the backend already never rejects; the guard keeps that true for the
// kitchen hook too, which must not turn an answered operation into a failure.
function bridgeInvoke(backend: Backend, kitchen: KitchenLink | null): OperationRunner {
  return async (op, payload) => {
    const name = String(op);
    const body = payload ?? {};
    let result: OpResult;
    try {
      result = await backend.invoke(name, body);
    } catch (error) {
      console.error(`[dafrel] ${name} failed`, error);
      return failure("INTERNAL", INTERNAL_MESSAGE);
    }
    if (kitchen) {
      Promise.resolve()
        .then(() => kitchen.afterInvoke(name, body, result))
        .catch((error) => console.error("[dafrel] kitchen update failed", error));
    }
    return result;
  };
}

function startShopNetworkWhenEnabled(config: OpResult, lan: LanBridge): void {
  const enabled = config.ok && (config.data as { enabled?: unknown } | null)?.enabled === true;
  if (!enabled) return;
  Promise.resolve()
    .then(() => lan.start())
    .catch((error) => console.error("[dafrel] shop network did not start", error));
}

function startTimedDuties(backend: Backend, every: IntervalFn): void {
  // The schedule logs its own failures; this only keeps a rejection from going unseen.
  backend
    .startBackupSchedule(every)
    .catch((error) => console.error("[dafrel] backup schedule failed", error));
  backend.startLinkTicks(every);
}

// The Android build's page: no kitchen window, no shop-network server, no close handler. Its
// back-button rule belongs to that platform's shell, which this build does not make.
function bootAndroid(win: Window, backend: Backend, every: IntervalFn): void {
  win.dafrelDesktop = { invoke: bridgeInvoke(backend, null) };
  win.document.addEventListener("visibilitychange", () => {
    if (win.document.visibilityState === "hidden") void backend.backupIfDue();
    else void backend.linkTick();
  });
  startTimedDuties(backend, every);
}

async function runBoot(deps: BootDeps, seen: { dataDir: string | null }): Promise<void> {
  const { host, win, steps } = deps;
  const every: IntervalFn = (callback, ms) => win.setInterval(callback, ms);

  const info = await host.invoke<AppInfo>("app_info");
  const platform = await createPlatform(host, info);
  seen.dataDir = platform.dataDir;
  const backend: Backend = await createBackend(platform, {
    onProgress: (report) => dispatchProgress(win, report),
    onLinkChange: () => dispatchPageEvent(win, "dafrel:link-changed"),
    onDataDamaged: (check) => dispatchPageEvent(win, "dafrel:data-damaged", check),
    ...deps.backendOptions,
  });
  const run: OperationRunner = (op, payload) => backend.invoke(op, payload ?? {});
  // The backend runs in this page: its upkeep at idle gives way to the cashier's keys and taps.
  for (const type of ["keydown", "pointerdown"])
    win.addEventListener(type, () => backend.noteInput(), { capture: true, passive: true });

  if (info.android === true) {
    bootAndroid(win, backend, every);
    return;
  }

  const kitchen: KitchenLink = steps.serveKitchen(run);
  const invoke = bridgeInvoke(backend, kitchen);
  win.dafrelDesktop = { invoke };
  win.dafrelKitchen = { open: (auto = false) => kitchen.open(auto) };

  const hooks = {
    tables: () => dispatchPageEvent(win, "dafrel:tables-changed"),
    kitchen: () => {
      Promise.resolve()
        .then(() => kitchen.push())
        .catch((error) => console.error("[dafrel] kitchen update failed", error));
    },
    ready: (ticket: unknown) => dispatchPageEvent(win, "dafrel:kitchen-ready", ticket),
    sales: () => dispatchPageEvent(win, "dafrel:sales-changed"),
  };
  const lan: LanBridge = steps.createLanBridge(run, hooks, host);
  win.dafrelLan = lan;
  startShopNetworkWhenEnabled(await run("lan.config", {}), lan);

  startTimedDuties(backend, every);

  if (info.selftest_port) {
    await steps.runSelftest(invoke, info.data_dir, info.selftest_port);
    return;
  }
  if (info.selftest_ui) win.setTimeout(() => steps.runUiSelftest(info.data_dir), 300);
  await installCloseHandler(host, () => backend.shutdown());
  await forwardDownloadFailures(host, win);
}

/** Boots the backend in the main window; a failure stops the boot and throws BootError. */
export async function bootBackend(options: BootOptions = {}): Promise<void> {
  const seen = { dataDir: null as string | null };
  try {
    await runBoot(
      {
        host: options.host ?? pageHost,
        win: options.win ?? window,
        steps: options.steps ?? BOOT_STEPS,
        backendOptions: options.backendOptions,
      },
      seen,
    );
  } catch (error) {
    throw new BootError(error, seen.dataDir);
  }
}
