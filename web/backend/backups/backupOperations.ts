import { madeRoomNote } from "../../domain/backups/backupWords";
import { DomainError } from "../../domain/errors";
import { ageOfNewest, lastRestoreOrder } from "./backupManager";
import type { BackupFile } from "./backupTypes";
import { externalBackupDirOf } from "../deviceConfig";
import { NOT_A_BACKUP_MESSAGE, restoreFrom, type RestoreResult } from "./restoreFrom";
import { readBackupCopy } from "./backupCopy";
import { requireOwner, requireOwnerOnceSetUp } from "../session/guards";
import { defineOperations, type OperationEnv } from "../operations/operationEnv";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";

const STATUS_LIST_LENGTH = 10;

const UNKNOWN_FOLDER_MESSAGE = "هذه النسخة ليست من مجلدات النسخ المعروفة";
const NOT_PICKED_MESSAGE = "اختر ملف النسخة من جديد";
const PICK_TITLE = "اختر ملف نسخة Dafrel الاحتياطية";

/** The file the owner last picked to restore, per backend: only that one is restored by path. */
const pickedFiles = new WeakMap<object, string>();

/** The external folder's snapshots; none when it cannot be listed (a stick pulled out). */
async function externalRecords(env: OperationEnv, dir: string | null): Promise<BackupFile[]> {
  if (dir === null) return [];
  return env.backups.manager.listBackups(dir).catch((error) => {
    console.error("[dafrel] listing the external backups failed", error);
    return [];
  });
}

function restoreParts(env: OperationEnv) {
  return {
    platform: env.platform,
    backups: env.backups,
    dbPath: env.paths.db,
    internalDir: env.paths.backups,
    now: env.now,
    closeDatabase: env.closeDatabase,
    reopenDatabase: env.reopenDatabase,
  };
}

/**
 * A restore: it waits for a backup under way (whose check runs outside the main queue), then
 * takes the main queue for the whole swap, where `allowed` checks the user again: whoever asked
 * may have signed out meanwhile.
 */
function restoreQueued(
  env: OperationEnv,
  source: string,
  allowed: () => Promise<void> | void,
): Promise<RestoreResult> {
  return env.backups.exclusive(() =>
    env.queues.mainQueue(async () => {
      await allowed();
      return restoreFrom(restoreParts(env), source);
    }),
  );
}

/** Only files inside the internal or the external backup folder may be restored by path. */
async function knownBackupPath(env: OperationEnv, path: unknown): Promise<string> {
  const { platform } = env;
  const source = platform.resolve(typeof path === "string" ? path : "");
  const external = await env.deviceConfig.externalBackupDir();
  const folders = [env.paths.backups, ...(external === null ? [] : [external])];
  const inside = folders.some((folder) =>
    source.startsWith(platform.resolve(folder) + platform.sep),
  );
  if (!inside) throw new DomainError("INVALID", UNKNOWN_FOLDER_MESSAGE);
  return source;
}

export const backupOperations = defineOperations({
  async backupNow(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    // Asked for here, in the main queue, so a run asked for at the same moment answers both.
    const run = env.backups.request();
    return new QueuedJob(runAtOnce, () => run);
  },

  async backupStatus(_payload: Record<string, never>, env) {
    const now = env.now();
    // One read of the file for both: the sales screen asks after every sale.
    const config = await env.deviceConfig.read();
    const externalDir = externalBackupDirOf(config);
    const internal = await env.backups.manager.listBackups(env.paths.backups);
    const external = env.backups.lastRun?.external;
    const exportedAt = config.last_export_at;
    const age = ageOfNewest(internal, now);
    // The stick's copies of the data a restore replaced are not marked there: the restore's
    // time comes from this device's folder.
    const externalAge = ageOfNewest(
      externalDir === null ? [] : await externalRecords(env, externalDir),
      now,
      lastRestoreOrder(internal),
    );
    return {
      dir: env.paths.backups,
      age_ms: age.ms,
      /** The newest snapshot was made by a clock that stood after now: its age is not known. */
      age_unknown: age.unknown,
      /** Why the last run took no snapshot (a nearly full disk), or null. */
      error: env.backups.lastError,
      backups: internal.slice(0, STATUS_LIST_LENGTH),
      external_dir: externalDir,
      external_age_ms: externalAge.ms,
      external_age_unknown: externalAge.unknown,
      external_error: external && !external.ok ? external.error : null,
      external_note: external && external.ok ? madeRoomNote(external.made_room) : null,
      can_export: typeof env.platform.exportFile === "function",
      exported_age_ms: typeof exportedAt === "number" ? Math.max(0, now - exportedAt) : null,
      /** The disk's failure of the last write ("failing", "read_only", "full"), or null. */
      disk_failure: env.disk.current()?.failure ?? null,
      /** What the start's check found wrong with the live file, or null. */
      data_damaged: env.liveCheck.current().words,
    };
  },

  /** The start's check of the live file; before sign-in too, so the first screen can say it. */
  async dataFileCheck(_payload: Record<string, never>, env) {
    return env.liveCheck.current();
  },

  async backupExport(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    const exportFile = env.platform.exportFile;
    if (!exportFile) throw new DomainError("UNSUPPORTED", "الحفظ غير متاح في هذه النسخة");
    const run = env.backups.request();
    return new QueuedJob(runAtOnce, async () => {
      const { internal } = await run;
      const place = await exportFile(internal.path, {
        title: "حفظ نسخة Dafrel الاحتياطية",
        name: internal.file,
      });
      if (place === null) return { cancelled: true as const };
      await env.deviceConfig.update({ last_export_at: env.now() });
      return { place };
    });
  },

  async chooseExternalBackup(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    // The folder dialog may stay open for minutes; sales go on meanwhile.
    return new QueuedJob(runAtOnce, async () => {
      const dir = await env.platform.pickFolder("اختر مجلد النسخ الاحتياطي (الفلاشة)");
      if (dir === null) return null;
      // Wrapped, so the main queue is left before the run it asks for takes its own turns there.
      const asked = await env.queues.mainQueue(async () => {
        // The owner may have signed out while the dialog was open.
        requireOwner(env.session);
        await env.deviceConfig.update({ external_backup_dir: dir });
        return { run: env.backups.request() };
      });
      return asked.run;
    });
  },

  async clearExternalBackup(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    // One read-and-write job, like every other change of the file.
    await env.queues.configQueue(async () => {
      const { external_backup_dir: _cleared, ...rest } = await env.deviceConfig.read();
      await env.deviceConfig.write(rest);
    });
    return null;
  },

  async listBackups(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    return {
      internal: await env.backups.manager.listBackups(env.paths.backups),
      external: await externalRecords(env, await env.deviceConfig.externalBackupDir()),
    };
  },

  async restoreBackup(payload: { path: string }, env) {
    requireOwner(env.session);
    const source = await knownBackupPath(env, payload.path);
    // The owner may have signed out while the restore waited for a backup under way.
    return new QueuedJob(runAtOnce, () =>
      restoreQueued(env, source, () => {
        requireOwner(env.session);
      }),
    );
  },

  /** What a snapshot in the backup folders holds, asked before its restore is confirmed. */
  async backupCopy(payload: { path: string }, env) {
    requireOwner(env.session);
    const source = await knownBackupPath(env, payload.path);
    return readBackupCopy(env.platform, source);
  },

  /** The owner picks a backup file and is told what it holds; nothing is restored yet. */
  async pickBackupFile(_payload: Record<string, never>, env) {
    await requireOwnerOnceSetUp(env.session);
    return new QueuedJob(runAtOnce, async () => {
      const picked = await env.platform.pickFile(PICK_TITLE, ["db"]);
      if (picked === null) return null;
      const path = env.platform.resolve(picked);
      let copy;
      try {
        copy = await readBackupCopy(env.platform, path);
      } catch (error) {
        console.error("[dafrel] a picked file that does not read as a backup:", error);
        throw new DomainError("INVALID", NOT_A_BACKUP_MESSAGE);
      }
      pickedFiles.set(env.backups, path);
      return { path, copy };
    });
  },

  /** With `path`, the file picked last and confirmed; without, the picker opens first. */
  async restoreFromFile(payload: { path?: string }, env) {
    await requireOwnerOnceSetUp(env.session);
    if (typeof payload.path === "string") {
      const path = env.platform.resolve(payload.path);
      if (pickedFiles.get(env.backups) !== path) {
        throw new DomainError("INVALID", NOT_PICKED_MESSAGE);
      }
      return new QueuedJob(runAtOnce, () =>
        restoreQueued(env, path, () => requireOwnerOnceSetUp(env.session)),
      );
    }
    // The file dialog may stay open for minutes; sales go on meanwhile, the restore waits its turn.
    return new QueuedJob(runAtOnce, async () => {
      const picked = await env.platform.pickFile(PICK_TITLE, ["db"]);
      if (picked === null) return null;
      // The owner may have signed out (or the shop been set up) while the dialog was open.
      return restoreQueued(env, env.platform.resolve(picked), () =>
        requireOwnerOnceSetUp(env.session),
      );
    });
  },
});
