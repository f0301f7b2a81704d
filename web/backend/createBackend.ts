import type { DbHandle } from "../storage/dbHandle.types";
import { addBootIndexes } from "../storage/bootIndexes";
import { migrate } from "../storage/migrate";
import { requireCompleteSchema } from "../storage/schemaTables";
import { boundWal, checkpointLongWal, checkpointWal } from "../storage/walUpkeep";
import { createBackupManager } from "./backups/backupManager";
import { createBackupService, type IntervalFunction } from "./backups/backupService";
import { createLiveFileChecker, type LiveCheck } from "./backups/liveFileCheck";
import { snapshotFolders } from "./backups/snapshotFolders";
import { openAtStart } from "./backups/startRecovery";
import { guardDbHandle } from "./dbGuard";
import { createDiskHealth, watchDiskWrites } from "./diskHealth";
import { createUnsureSales, UNSURE_SALES_FILE } from "./sales/unsureSales";
import { createDeviceConfigStore } from "./deviceConfig";
import type { OpResult } from "./envelope";
import { createInvoker } from "./invoker";
import { attachLedgerQueue, dropLedgerFold, foldWhenIdle } from "./ledger/ledgerFold";
import { readKeptLists, trackKeptLists } from "./keptLists";
import { BACK_LANE_OPS, buildOperationTable, MAIN_ONLY_OPS } from "./operations/operationTable";
import type { BackendPaths, OperationEnv } from "./operations/operationEnv";
import type { BackendPlatform } from "./platformNeeds";
import { createBackendQueues } from "./queues/backendQueues";
import { recentErrorEntry } from "./recentErrors";
import { createSession, type Session } from "./session/session";
import { randomBytes, type RandomSource } from "./network/bytes";
import { createSeenBoxes } from "./network/seenBoxes";
import type { ProgressSink } from "./progress";
import { createLinkClient, LINK_TICK_MS, type LinkState } from "./link/linkClient";
import { isPlainObject } from "../domain/json";
import { runningUnderTest } from "../domain/runMode";

export interface BackendOptions {
  /** The clock, milliseconds since the epoch; the system clock by default. */
  now?: () => number;
  /** Database calls outside a main-queue job throw; on by default under the test runner. */
  guardDatabase?: boolean;
  /** Checkpoints of the write-ahead log when the main queue is idle; off by default under the test runner, whose databases go away with each test. */
  idleCheckpoints?: boolean;
  /** The books' first fold started when the main queue is idle; off by default under the test runner, as checkpoints are. */
  idleLedgerFold?: boolean;
  /** The lists every sign-in loads read when the main queue is idle; off by default under the test runner, as checkpoints are. */
  idleListReads?: boolean;
  /** The source of pairing codes, device tokens and ids; the platform's by default. */
  random?: RandomSource;
  /** Where long operations say how far they have come; nowhere by default. */
  onProgress?: ProgressSink;
  /** Called on every change of a linked till's link state. */
  onLinkChange?: () => void;
  /** Checks the live file beside the sales after each open; off by default under the test runner. */
  checkLiveFile?: boolean;
  /** Told when that check finds the file damaged. */
  onDataDamaged?: (check: LiveCheck) => void;
}

export interface Backend {
  /** Runs one operation; never rejects. */
  invoke(name: string, payload?: unknown): Promise<OpResult>;
  /** One backup on the main queue when the newest snapshot is missing or 6 hours old. */
  backupIfDue(): Promise<void>;
  /** The same test and backup at once, then a backup every 6 hours through `every`. */
  startBackupSchedule(every?: IntervalFunction): Promise<void>;
  /** Refuses new operations, takes the exit backup, lets queued prints finish, closes the database. */
  shutdown(): Promise<void>;
  /** One round with the main till on a linked till; nothing on a main till. */
  linkTick(): Promise<void>;
  /** A round at once, then one every 5 s through `every`. */
  startLinkTicks(every: IntervalFunction): void;
  /** Stops the upkeep run when the main queue is idle, and waits for a round under way. */
  stopIdleUpkeep(): Promise<void>;
  /**
   * The cashier pressed a key or tapped: upkeep that waits for a quiet spell (the books' first
   * fold after boot) waits until the typing stops, so the screen answers each key at once.
   */
  noteInput(): void;
}

const DATABASE_FILE = "dafrel.db";

export async function createBackend(
  platform: BackendPlatform,
  options: BackendOptions = {},
): Promise<Backend> {
  const now = options.now ?? Date.now;
  const guard = options.guardDatabase ?? runningUnderTest();
  const paths: BackendPaths = {
    db: platform.join(platform.dataDir, DATABASE_FILE),
    backups: platform.join(platform.dataDir, "backups"),
    deviceConfig: platform.join(platform.dataDir, "device-config.json"),
  };
  const queues = createBackendQueues();
  const keepLists = options.idleListReads ?? !runningUnderTest();
  const deviceConfig = createDeviceConfigStore(platform.fs, paths.deviceConfig, queues.configQueue);

  const liveCheck = createLiveFileChecker({
    platform,
    path: paths.db,
    clock: () => performance.now(),
    onDamaged: (check) => options.onDataDamaged?.(check),
  });
  const checkLive = options.checkLiveFile ?? !runningUnderTest();
  const disk = createDiskHealth(now);
  let rawDb: DbHandle | undefined;
  let db: DbHandle | undefined;
  let session: Session | undefined;
  const openLiveDatabase = async (checkTables: boolean) => {
    rawDb = await platform.openDb(paths.db);
    const watched = watchDiskWrites(rawDb, disk);
    db = guard ? guardDbHandle(watched, queues.insideMainJob) : watched;
    session = createSession(db, now);
    await migrate(db);
    if (checkTables) await requireCompleteSchema(db);
    await addBootIndexes(db);
    await boundWal(db);
    if (keepLists) await trackKeptLists(db);
    // The first fold after boot gives way to the cashier; a books request hurries it.
    attachLedgerQueue(db, queues.mainQueue, {
      run: queues.backgroundMainJob,
      quiet: queues.mainQuiet,
    });
    // Not awaited, and after the open's own statements so it does not slow them: it reads beside
    // the sales, and a damaged file is told when it is found.
    if (checkLive) void liveCheck.start();
  };
  const externalDir = await deviceConfig.externalBackupDir();
  await queues.mainQueue(() =>
    openAtStart({
      platform,
      dataDir: platform.dataDir,
      liveName: DATABASE_FILE,
      copyFolders: [
        platform.dataDir,
        paths.backups,
        ...(externalDir === null ? [] : [externalDir]),
      ],
      snapshotFolders: snapshotFolders(paths.backups, externalDir),
      open: openLiveDatabase,
      close: async () => {
        await rawDb?.close();
      },
    }),
  );
  const link = createLinkClient({
    lanFetch: (host, port, request) => platform.lanFetch(host, port, request),
    lanLocalIps: () => platform.lanLocalIps(),
    appVersion: async () => platform.appVersion,
    db: () => db!,
    now,
    // Its rounds are upkeep: the linked till's cashier goes first.
    mainQueue: queues.mainBackLane,
    toMainQueue: queues.toMainQueue,
    async load() {
      const stored = (await deviceConfig.read()).link;
      return isPlainObject(stored) ? (stored as unknown as LinkState) : null;
    },
    save: async (state) => {
      await deviceConfig.update({ link: state });
    },
    changed: () => options.onLinkChange?.(),
  });
  await link.start();
  const idleUpkeep: Array<() => Promise<void>> = [];
  if (options.idleCheckpoints ?? !runningUnderTest()) idleUpkeep.push(() => checkpointLongWal(db!));
  if (keepLists) idleUpkeep.push(() => readKeptLists(db!));
  // A linked till's books are the main till's: it keeps no fold of its own.
  if (options.idleLedgerFold ?? !runningUnderTest())
    idleUpkeep.push(async () => (link.active ? undefined : foldWhenIdle(db!)));
  let upkeepRound: Promise<void> = Promise.resolve();
  if (idleUpkeep.length > 0)
    queues.whenMainIdle(
      () =>
        (upkeepRound = (async () => {
          for (const work of idleUpkeep) await work();
        })()),
    );
  const stopIdleUpkeep = async () => {
    queues.whenMainIdle(null);
    // Its failure was told where it ran.
    await upkeepRound.catch(() => undefined);
  };

  const backups = createBackupService({
    manager: createBackupManager(platform),
    deviceConfig,
    dbPath: paths.db,
    internalDir: paths.backups,
    // A backup's steps let the cashier's sales go in between them.
    mainQueue: queues.mainBackLane,
    checkpoint: () => checkpointWal(db!),
    now,
  });

  const env: OperationEnv = {
    get db() {
      return db!;
    },
    get session() {
      return session!;
    },
    platform,
    paths,
    queues,
    deviceConfig,
    backups,
    liveCheck,
    disk,
    unsureSales: createUnsureSales(
      platform.fs,
      platform.join(platform.dataDir, UNSURE_SALES_FILE),
      now,
    ),
    network: {
      slot: null,
      paired: null,
      boxes: createSeenBoxes(now()),
      random: options.random ?? randomBytes,
    },
    async closeDatabase() {
      // A fold still catching up stops at its next slice instead of reading a closed file.
      dropLedgerFold(db!);
      await db!.close();
      session = createSession(db!, now);
    },
    // A restore replaces the handle, signs everybody out and must find every table.
    reopenDatabase: () => openLiveDatabase(true),
    now,
    link,
    isLinkedTill: () => link.active,
    linkStatus: () => link.status(),
    mainTillAction: (action, payload, user) => link.remote(user.id, action, payload),
    progress: options.onProgress ?? (() => undefined),
  };

  const table = buildOperationTable();
  let shuttingDown: Promise<void> | undefined;
  const invoke = createInvoker({
    lookup: (name) => {
      const handler = table.get(name);
      return handler && ((payload) => handler(payload, env));
    },
    mainQueue: queues.mainQueue,
    mainBackLane: queues.mainBackLane,
    backLane: BACK_LANE_OPS,
    mainOnly: MAIN_ONLY_OPS,
    isLinkedTill: env.isLinkedTill,
    isShuttingDown: () => shuttingDown !== undefined,
    onUnexpected(op, error) {
      console.error(`[dafrel] ${op} failed`, error);
      disk.saw(error);
      // Not awaited: recording the failure must never hold up or change the answer.
      deviceConfig
        .recordError(recentErrorEntry(op, error, now()))
        .catch((writeError) => console.error("[dafrel] recording a failure failed", writeError));
    },
  });

  return {
    invoke: (name, payload) => invoke(name, payload),
    backupIfDue: () => backups.backupIfDue(),
    linkTick: () => link.tick(),
    startLinkTicks(every) {
      void link.tick();
      every(() => void link.tick(), LINK_TICK_MS);
    },
    startBackupSchedule: (every) => backups.startBackupSchedule(every),
    stopIdleUpkeep,
    noteInput: () => queues.noteInput(),
    shutdown() {
      shuttingDown ??= (async () => {
        await backups.exitBackup();
        await stopIdleUpkeep();
        await queues.printerQueue(async () => undefined);
        dropLedgerFold(db!);
        // Behind every job of both lanes, queued devices' requests included.
        await queues.mainBackLane(() => db!.close());
      })();
      return shuttingDown;
    },
  };
}
