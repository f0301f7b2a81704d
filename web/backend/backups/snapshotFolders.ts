import type { SnapshotFolder } from "./shopSnapshots";

/** The internal snapshot folder, and the external one when it is set. */
export function snapshotFolders(internalDir: string, externalDir: string | null): SnapshotFolder[] {
  return [
    { dir: internalDir, place: "internal" },
    ...(externalDir === null ? [] : [{ dir: externalDir, place: "external" as const }]),
  ];
}
