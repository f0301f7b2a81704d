import { parseJsonObject } from "../domain/json";
import { appendRecentError, type RecentError } from "./recentErrors";
import type { Runner } from "./queues/serialQueue";

export type DeviceConfig = Record<string, unknown>;

/** The two file wrappers of the platform adapter this file needs. */
export interface TextFiles {
  readText(path: string): Promise<string | null>;
  writeText(path: string, text: string): Promise<unknown>;
}

export interface DeviceConfigStore {
  /** The parsed object; an empty object when the file is missing, empty or malformed. */
  read(): Promise<DeviceConfig>;
  /** Writes the whole file; callers that change keys go through `update`. */
  write(config: DeviceConfig): Promise<void>;
  /** One queued read-and-write job: the stored object with the patch's keys over it. */
  update(patch: DeviceConfig): Promise<DeviceConfig>;
  /** One queued read-and-write job whose new object is computed from the stored one. */
  edit(change: (config: DeviceConfig) => DeviceConfig): Promise<DeviceConfig>;
  /** One queued job that appends a failure to `recent_errors`. */
  recordError(entry: RecentError): Promise<DeviceConfig>;
  externalBackupDir(): Promise<string | null>;
}

/** The external backup folder the config names, or null when it names none. */
export function externalBackupDirOf(config: DeviceConfig): string | null {
  const dir = config.external_backup_dir;
  return typeof dir === "string" && dir ? dir : null;
}

export function createDeviceConfigStore(
  files: TextFiles,
  path: string,
  configQueue: Runner,
): DeviceConfigStore {
  const read = async () => parseJsonObject<DeviceConfig>(await files.readText(path));
  const write = async (config: DeviceConfig) => {
    await files.writeText(path, JSON.stringify(config, null, 2));
  };
  const change = (edit: (config: DeviceConfig) => DeviceConfig) =>
    configQueue(async () => {
      const next = edit(await read());
      await write(next);
      return next;
    });

  return {
    read,
    write,
    update: (patch) => change((config) => ({ ...config, ...patch })),
    edit: change,
    recordError: (entry) =>
      change((config) => ({
        ...config,
        recent_errors: appendRecentError(config.recent_errors, entry),
      })),
    async externalBackupDir() {
      return externalBackupDirOf(await read());
    },
  };
}
