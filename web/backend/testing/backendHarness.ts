// A real backend over the host's stdio driver: real host commands, real SQLite, fresh data folder.
import { afterAll, afterEach } from "vitest";
import { createPlatform } from "../../boot/platform";
import type { Platform } from "../../boot/platform";
import { startHostDriver, type HostDriver } from "../../test/hostDriver";
import { createBackend, type Backend } from "../createBackend";
import type { OpResult } from "../envelope";
import type { RandomSource } from "../network/bytes";
import type { LiveCheck } from "../backups/liveFileCheck";
import type {
  OperationAnswer,
  OperationName,
  OperationPayload,
} from "../operations/operationTable";
import type { ProgressSink } from "../progress";

export interface TestBackend {
  driver: HostDriver;
  platform: Platform;
  backend: Backend;
  /** The backend's clock; tests move it. */
  clock: { now: number };
  invoke(name: string, payload?: unknown): Promise<OpResult>;
  /** A typed call that answers the operation's data, or throws the failure envelope. */
  call<K extends OperationName>(name: K, payload: OperationPayload<K>): Promise<OperationAnswer<K>>;
  /** A SQL query straight to the host, outside the backend, for checking what was stored. */
  query<T = Record<string, unknown>>(sql: string, params?: unknown[]): Promise<T[]>;
}

interface Started {
  drivers: HostDriver[];
  backends: Backend[];
}

// The idle upkeep stops before its host goes, as at the program's close, instead of failing on it.
async function stopAll(started: Started): Promise<void> {
  await Promise.all(started.backends.splice(0).map((backend) => backend.stopIdleUpkeep()));
  await Promise.all(started.drivers.splice(0).map((driver) => driver.close()));
}

const running: Started = { drivers: [], backends: [] };
afterEach(() => stopAll(running));
const runningForFile: Started = { drivers: [], backends: [] };
afterAll(() => stopAll(runningForFile));

export interface TestBackendOptions {
  /** The host process to use (a later start on an existing data folder); one of its own by default. */
  driver?: HostDriver;
  /** The test runner has no canvas: tests that print hand in their own renderer. */
  renderReceipt?: Platform["renderReceipt"];
  /** A random source of the test's own, for pairing codes, tokens and ids. */
  random?: RandomSource;
  /** Keeps the host process for every test of the file (a backend made in beforeAll). */
  forWholeFile?: boolean;
  /** Where long operations report how far they have come. */
  onProgress?: ProgressSink;
  /**
   * Follows the lists every sign-in loads as the program does from its start: their changes
   * noted from the open, the lists read when the main queue is idle. On unless a test says
   * `followLists: false`.
   */
  followLists?: boolean;
  /** Starts the books' fold when the main queue is idle, as the program does; on unless a test says `idleLedgerFold: false`. */
  idleLedgerFold?: boolean;
  /** Checkpoints the write-ahead log when the main queue is idle, as the program does; on unless a test says `idleCheckpoints: false`. */
  idleCheckpoints?: boolean;
  /** Hears each change of a linked till's link, as the page's event does. */
  onLinkChange?: () => void;
  /** Checks the live file after each open, as the program does. */
  checkLiveFile?: boolean;
  /** Told when that check finds the file damaged, as the page's event is. */
  onDataDamaged?: (check: LiveCheck) => void;
}

export async function startTestBackend(options: TestBackendOptions = {}): Promise<TestBackend> {
  const driver = options.driver ?? startHostDriver();
  const started = options.forWholeFile ? runningForFile : running;
  started.drivers.push(driver);
  const platform = await createPlatform(
    { invoke: driver.invoke, shell: () => Promise.reject("لا نوافذ في الاختبار") },
    undefined,
    options.renderReceipt,
  );
  const clock = { now: Date.UTC(2026, 2, 1, 9, 0, 0) };
  const backend = await createBackend(platform, {
    now: () => clock.now,
    random: options.random,
    onProgress: options.onProgress,
    // Whatever the program switches on at start, so every test meets it.
    idleListReads: options.followLists ?? true,
    idleLedgerFold: options.idleLedgerFold ?? true,
    idleCheckpoints: options.idleCheckpoints ?? true,
    onLinkChange: options.onLinkChange,
    checkLiveFile: options.checkLiveFile,
    onDataDamaged: options.onDataDamaged,
  });
  started.backends.push(backend);
  const invoke = (name: string, payload: unknown = {}) => backend.invoke(name, payload);
  return {
    driver,
    platform,
    backend,
    clock,
    invoke,
    async call(name, payload) {
      const result = await invoke(name, payload);
      if (!result.ok) throw result;
      return result.data as never;
    },
    query: (sql, params = []) => driver.invoke("db_all", { sql, params }),
  };
}

export const OWNER_PIN = "1234";

/** A set-up shop with its owner signed in. */
export async function startSetUpBackend(
  setup: Partial<OperationPayload<"auth.setup">> = {},
  options: TestBackendOptions = {},
): Promise<TestBackend & { ownerId: string }> {
  const test = await startTestBackend(options);
  const owner = await test.call("auth.setup", {
    shop_name: "بقالة الأمل",
    name: "سامر",
    pin: OWNER_PIN,
    ...setup,
  });
  return { ...test, ownerId: owner.id };
}
