// The power-cut library of the host build, preloaded into a stdio driver under test.
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { hostTestLibraryPath } from "./hostDriver";

export interface PowerCutFiles {
  stash: string;
  report: string;
}

/** The environment that watches `dataDir`, keeping its own files in `workDir`. */
export function powerCutEnv(
  dataDir: string,
  workDir: string,
  cutAt: number | null,
): {
  env: Record<string, string>;
  files: PowerCutFiles;
} {
  const files = { stash: join(workDir, "stash"), report: join(workDir, "report") };
  mkdirSync(files.stash, { recursive: true });
  const env: Record<string, string> = {
    LD_PRELOAD: hostTestLibraryPath("libpower_cut.so", "power-cut"),
    POWER_CUT_ROOT: dataDir,
    POWER_CUT_STASH: files.stash,
    POWER_CUT_REPORT: files.report,
    POWER_CUT_TRACE: "1",
  };
  if (cutAt !== null) env.POWER_CUT_AT = String(cutAt);
  return { env, files };
}

export function reportLines(files: PowerCutFiles): string[] {
  return existsSync(files.report)
    ? readFileSync(files.report, "utf8").split("\n").filter(Boolean)
    : [];
}

/** Waits until the library has started counting (it answers SIGUSR1 from its own thread). */
export async function armed(files: PowerCutFiles): Promise<void> {
  for (let tries = 0; tries < 1000; tries++) {
    if (reportLines(files).includes("armed")) return;
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  throw new Error("the power-cut library did not arm");
}

/** One counted event: its number and kind ("write", "create", "rename", ...). */
export interface CutEvent {
  number: number;
  kind: string;
}

export function countedEvents(files: PowerCutFiles): CutEvent[] {
  return reportLines(files)
    .map((line) => /^(\d+) (\w+) /.exec(line))
    .filter((match) => match !== null)
    .map((match) => ({ number: Number(match![1]), kind: match![2] }));
}

/**
 * The events to cut at: every one when DAFREL_POWER_CUT_FULL is set; otherwise every change of a
 * name and evenly spread byte changes, at most `limit` in all, so the test run stays short.
 */
export function eventsToCut(events: readonly CutEvent[], limit = 14): number[] {
  if (process.env.DAFREL_POWER_CUT_FULL !== undefined) return events.map((event) => event.number);
  const spread = (list: readonly CutEvent[], count: number) =>
    list.length <= count
      ? list.map((event) => event.number)
      : Array.from(
          { length: count },
          (_, i) => list[Math.floor((i * (list.length - 1)) / Math.max(1, count - 1))].number,
        );
  const names = events.filter((event) => event.kind !== "write");
  const fromNames = spread(names, Math.ceil(limit * 0.7));
  const writes = events.filter((event) => event.kind === "write");
  return [...new Set([...fromNames, ...spread(writes, limit - fromNames.length)])].sort(
    (a, b) => a - b,
  );
}
