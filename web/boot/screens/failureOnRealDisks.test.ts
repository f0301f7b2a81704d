// The start on a data folder of a disk mounted read-only, and of a full disk: the boot fails, and
// the failure screen's reason reads the system's words as the owner's. Mounting needs root.
import { cpSync, statfsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { errorText } from "../../backend/errorText";
import { startOn } from "../../backend/testing/interruptedShop";
import { shopWithSales, type ShopOnDisk } from "../../backend/testing/shopWithSales";
import { mountRefusal, mountSmallDisk, type SmallDisk } from "../../test/smallDisk";
import { failureReason } from "./failureReason";

const refusal = mountRefusal();
const disks: SmallDisk[] = [];
afterEach(() => {
  for (const disk of disks.splice(0)) disk.unmount();
});

let shop: ShopOnDisk;
beforeAll(async () => {
  if (refusal === null) shop = await shopWithSales(2, 2);
}, 60_000);

const freeBytes = (dir: string) => {
  const space = statfsSync(dir);
  return space.bavail * space.bsize;
};

/** The shop's folder on a small disk of its own, spoiled by `spoil`; answers why its start failed. */
async function failedStart(spoil: (dir: string) => void): Promise<{ text: string; free: number }> {
  const disk = mountSmallDisk(8);
  disks.push(disk);
  cpSync(shop.dataDir, disk.dir, { recursive: true });
  spoil(disk.dir);
  const text = await startOn(disk.dir).then(
    () => "started",
    (error: unknown) => errorText(error),
  );
  return { text, free: freeBytes(disk.dir) };
}

describe.skipIf(refusal !== null)("a data folder the program cannot write", () => {
  it.each([
    ["mounted read-only", (_dir: string, disk: () => SmallDisk) => disk().readOnly(), "read-only"],
    [
      "on a full disk",
      (dir: string) => {
        // Every byte left taken, as a disk that filled up with other files.
        try {
          writeFileSync(join(dir, "filler"), Buffer.alloc(16 * 1024 * 1024));
        } catch {
          // The write stops where the disk is full.
        }
      },
      "disk-full",
    ],
  ] as const)("%s: the start fails and its reason is said as such", async (_what, spoil, kind) => {
    const { text, free } = await failedStart((dir) => spoil(dir, () => disks[disks.length - 1]));
    expect(text).not.toBe("started");
    const reason = failureReason(text, free);
    expect(reason.kind, text).toBe(kind);
  });
});
