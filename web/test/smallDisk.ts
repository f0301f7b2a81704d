// Small file systems mounted for a test: a stick that fills, goes read-only, or a nearly full disk.
// Mounting needs root; where it is refused the tests that need it are skipped, saying why.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface SmallDisk {
  readonly dir: string;
  readOnly(): void;
  unmount(): void;
}

const run = (command: string, args: string[]) =>
  execFileSync(command, args, { stdio: ["ignore", "ignore", "pipe"] });

/** A fresh tmpfs of `megabytes` at a folder of its own. */
export function mountSmallDisk(megabytes: number): SmallDisk {
  const dir = mkdtempSync(join(tmpdir(), "dafrel-disk-"));
  try {
    run("mount", ["-t", "tmpfs", "-o", `size=${megabytes}m,mode=0755`, "tmpfs", dir]);
  } catch (error) {
    rmSync(dir, { recursive: true, force: true });
    throw error;
  }
  let mounted = true;
  return {
    dir,
    readOnly: () => run("mount", ["-o", "remount,ro", dir]),
    unmount() {
      if (!mounted) return;
      mounted = false;
      // Lazily: a host process that has not ended yet may still hold a file there.
      run("umount", ["--lazy", dir]);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Why this machine cannot mount a small disk for a test, or null when it can. */
export function mountRefusal(): string | null {
  try {
    mountSmallDisk(1).unmount();
    return null;
  } catch (error) {
    const detail = error instanceof Error ? error.message.split("\n")[0] : String(error);
    return `mounting a small file system is not allowed here (${detail})`;
  }
}
