// The write-ahead log as the benches see it from outside the program.
import { readFileSync, statSync } from "node:fs";

/**
 * The log's size on disk, and from its shared index (native byte order) the frames it holds and
 * how many of them a checkpoint has copied into the database: all copied means checkpointed. The
 * file keeps its size after a checkpoint, so the frames say what the size cannot.
 */
export function walState(dbPath) {
  try {
    const index = readFileSync(`${dbPath}-shm`).subarray(0, 136);
    return { mib: statSync(`${dbPath}-wal`).size / 2 ** 20, frames: index.readUInt32LE(16), copied: index.readUInt32LE(96) };
  } catch {
    return { mib: NaN, frames: NaN, copied: NaN };
  }
}
