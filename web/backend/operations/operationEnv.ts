import type { DbHandle } from "../../storage/dbHandle.types";
import type { BackupService } from "../backups/backupService";
import type { LiveFileChecker } from "../backups/liveFileCheck";
import type { DeviceConfigStore } from "../deviceConfig";
import type { DiskHealth } from "../diskHealth";
import type { UnsureSales } from "../sales/unsureSales";
import type { BackendQueues } from "../queues/backendQueues";
import type { Session } from "../session/session";
import type { PublicUser } from "../session/userRecords";
import type { BackendPlatform } from "../platformNeeds";
import type { NetworkState } from "../network/networkState";
import type { ProgressSink } from "../progress";
import type { LinkClient } from "../link/linkClient";
import type { LinkStatus } from "../link/linkStatus";

export interface BackendPaths {
  db: string;
  backups: string;
  deviceConfig: string;
}

/** What an operation body reads; the handle and the session are the current ones. */
export interface OperationEnv {
  readonly db: DbHandle;
  readonly session: Session;
  readonly platform: BackendPlatform;
  readonly paths: BackendPaths;
  readonly queues: BackendQueues;
  readonly deviceConfig: DeviceConfigStore;
  readonly backups: BackupService;
  /** The start's check of the live file. */
  readonly liveCheck: LiveFileChecker;
  /** Whether the disk took the last write. */
  readonly disk: DiskHealth;
  /** Sales the disk failed to write, kept until their cashier is told whether they are stored. */
  readonly unsureSales: UnsureSales;
  /** The shop network's open pairing slot and random source. */
  readonly network: NetworkState;
  /** Closes the database handle; nobody is signed in afterwards. */
  closeDatabase(): Promise<void>;
  /** Opens dafrel.db again, migrates it and replaces the handle and the session. */
  reopenDatabase(): Promise<void>;
  /** The backend's clock, milliseconds since the epoch. */
  now(): number;
  /** A linked till's link to the main till; inactive on a main till. */
  readonly link: LinkClient;
  /** True on a linked till. */
  isLinkedTill(): boolean;
  /** The link client's status on a linked till, else null; reads the outbox, so main queue only. */
  linkStatus(): Promise<LinkStatus | null>;
  /** Tells the waiting screen how far a long operation has come. */
  progress: ProgressSink;
  /**
   * On a linked till: one database action run on the main till as the given user. Call it only
   * from a second phase on the to-main queue, never while holding the main queue.
   */
  mainTillAction?(action: string, payload: unknown, user: PublicUser): Promise<unknown>;
}

// Handlers name their own payload type, which the joined table passes on to callers.
export type OperationHandler = (payload: any, env: OperationEnv) => Promise<unknown>;

export function defineOperations<T extends Record<string, OperationHandler>>(operations: T): T {
  return operations;
}
