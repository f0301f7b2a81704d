// The disk-fault library of the host build, preloaded into a stdio driver under test: every flush
// in the data folder fails with EIO while the test's switch file exists.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { hostTestLibraryPath, startHostDriver, type HostDriver } from "./hostDriver";

export interface FailingDisk {
  dataDir: string;
  /** From now on every flush in the data folder fails. */
  fail(): void;
  /** Flushes succeed again. */
  mend(): void;
  /** A host process on the data folder, with the library preloaded (a start, or a restart). */
  host(): HostDriver;
  /** Removes the folders; the test's hosts must have ended. */
  remove(): void;
}

export function failingDisk(): FailingDisk {
  const work = mkdtempSync(join(tmpdir(), "dafrel-failing-disk-"));
  const dataDir = join(work, "data");
  const switchFile = join(work, "failing");
  return {
    dataDir,
    fail: () => writeFileSync(switchFile, ""),
    mend: () => rmSync(switchFile, { force: true }),
    host: () =>
      startHostDriver({
        dataDir,
        env: {
          LD_PRELOAD: hostTestLibraryPath("libdisk_fault.so", "disk-fault"),
          DISK_FAULT_ROOT: dataDir,
          DISK_FAULT_SWITCH: switchFile,
        },
      }),
    remove: () => rmSync(work, { recursive: true, force: true }),
  };
}
