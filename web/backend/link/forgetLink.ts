/**
 * Forgetting the link: the till's database, with sales that may never have reached the main
 * till, is set aside under a new name (never deleted) and the device starts again empty.
 */
import type { OperationEnv } from "../operations/operationEnv";

type ForgetEnv = Pick<
  OperationEnv,
  "db" | "platform" | "paths" | "now" | "link" | "closeDatabase" | "reopenDatabase"
>;

// SQLite's files beside a database belong to it; left behind, a fresh file would take them up.
const COMPANIONS = ["-wal", "-shm"] as const;

/** Moves the live database aside, clears the link and opens a new empty one; answers the kept path. */
export async function setLinkedDatabaseAside(env: ForgetEnv): Promise<string> {
  const { fs } = env.platform;
  const live = env.paths.db;
  const kept = env.platform.join(env.platform.dataDir, `dafrel-linked-${env.now()}.db`);
  // Everything into the main file first, so the set-aside file reads on its own.
  await env.db.all("PRAGMA wal_checkpoint(TRUNCATE)");
  await env.closeDatabase();
  const moved: [string, string][] = [];
  try {
    await fs.rename(live, kept);
    moved.push([live, kept]);
    for (const suffix of COMPANIONS) {
      if (!(await fs.exists(live + suffix))) continue;
      await fs.rename(live + suffix, kept + suffix);
      moved.push([live + suffix, kept + suffix]);
    }
  } catch (error) {
    // Back as it was: the link and its database stay.
    for (const [from, to] of moved.reverse()) await fs.rename(to, from);
    await env.reopenDatabase();
    throw error;
  }
  await env.link.clear();
  await env.reopenDatabase();
  return kept;
}
