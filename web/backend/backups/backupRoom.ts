import { DomainError } from "../../domain/errors";
import { isDiskFull } from "../diskFull";
import { SALES_ROOM_BYTES, type BackupFile, type BackupPlatform } from "./backupTypes";

// Room for the file system's own bookkeeping of a new file.
const FILE_SLACK_BYTES = 1024 * 1024;
const MB = 1024 * 1024;

const wholeMegabytes = (bytes: number) => Math.ceil(bytes / MB);
const freeMegabytes = (bytes: number) => Math.floor(bytes / MB);

export const isOutOfRoom = isDiskFull;

/**
 * The bytes a copy of `bytes` needs free in `folder`: on the database's own disk it also leaves
 * the room the sales need.
 */
async function roomNeeded(
  platform: BackupPlatform,
  dbPath: string,
  folder: string,
  bytes: number,
): Promise<{ need: number; free: number }> {
  const [target, live] = await Promise.all([
    platform.fs.freeSpace(folder),
    platform.fs.freeSpace(dbPath),
  ]);
  const salesRoom = target.volume === live.volume ? SALES_ROOM_BYTES : 0;
  return { need: bytes + FILE_SLACK_BYTES + salesRoom, free: target.free };
}

/** The live database with its log: no snapshot of it is larger. */
async function liveSize(platform: BackupPlatform, dbPath: string): Promise<number> {
  const { fs } = platform;
  const log = dbPath + "-wal";
  return (await fs.size(dbPath)) + ((await fs.exists(log)) ? await fs.size(log) : 0);
}

/** Refuses a snapshot of the live database that would leave the sales too little room. */
export async function requireRoom(
  platform: BackupPlatform,
  dbPath: string,
  folder: string,
): Promise<void> {
  const { need, free } = await roomNeeded(
    platform,
    dbPath,
    folder,
    await liveSize(platform, dbPath),
  );
  if (free >= need) return;
  throw new DomainError(
    "DISK_FULL",
    `القرص ممتلئ تقريبًا، فلم تُؤخذ النسخة الاحتياطية: تحتاج ${wholeMegabytes(need)} ميغابايت فارغة ` +
      `(حجم البيانات ومكان يبقى للمبيعات)، والفارغ ${freeMegabytes(free)} ميغابايت. أفرغ مكانًا على القرص.`,
  );
}

export interface StickRoom {
  /** The snapshots deleted to make room, oldest first. */
  deleted: string[];
  /** How many older snapshots are still there to make more room. */
  left: number;
}

/**
 * Makes room for a copy of `bytes` in `folder` by deleting its oldest snapshots of `older`
 * (newest first, as listed). When deleting them all would not be enough, none is deleted.
 */
export async function roomOnStick(
  platform: BackupPlatform,
  request: { dbPath: string; folder: string; bytes: number; older: readonly BackupFile[] },
): Promise<StickRoom> {
  const { dbPath, folder, bytes } = request;
  const oldestFirst = [...request.older].reverse();
  let { need, free } = await roomNeeded(platform, dbPath, folder, bytes);
  if (free >= need) return { deleted: [], left: oldestFirst.length };
  const freeable = oldestFirst.reduce((sum, record) => sum + record.size, 0);
  if (free + freeable < need) {
    throw new DomainError(
      "STICK_FULL",
      `لا تتّسع الفلاشة لهذه النسخة: تحتاج ${wholeMegabytes(need)} ميغابايت فارغة، ` +
        `والفارغ ${freeMegabytes(free)} ميغابايت ولو حُذفت نسخها القديمة كلها. لم يُحذف منها شيء.`,
    );
  }
  const deleted: string[] = [];
  while (free < need && oldestFirst.length > 0) {
    const oldest = oldestFirst.shift() as BackupFile;
    await platform.fs.remove(oldest.path);
    deleted.push(oldest.file);
    ({ need, free } = await roomNeeded(platform, dbPath, folder, bytes));
  }
  return { deleted, left: oldestFirst.length };
}
