import type { MissingState, ShopSnapshot } from "../backend/backups/shopSnapshots";
import { isDesktop } from "./environment";
import { hasHostBridge } from "./host";

/** The data file missing or empty beside the shop's snapshots. */
export interface MissingData {
  state: MissingState;
  snapshots: ShopSnapshot[];
}

export type BootOutcome =
  /** A browser or tablet: no backend here. */
  | { kind: "outside" }
  /** The bridge is installed; `bootError` tells that a step after it failed. */
  | { kind: "running"; bootError?: string }
  /** The backend did not boot; the program cannot work until the reason is dealt with. */
  | { kind: "failed"; reason: string; dataDir: string | null; missing?: MissingData };

type BootModule = Pick<typeof import("./bootBackend"), "bootBackend" | "BootError">;

const loadBootModule = (): Promise<BootModule> => import("./bootBackend");

/** Inside the desktop shell, loads the backend and boots it; elsewhere does nothing. */
export async function bootDesktop(
  load: () => Promise<BootModule> = loadBootModule,
): Promise<BootOutcome> {
  if (!hasHostBridge()) return { kind: "outside" };
  let module: BootModule | undefined;
  try {
    module = await load();
    await module.bootBackend();
    console.info("[dafrel] boot finished");
    return { kind: "running" };
  } catch (error) {
    console.error("[dafrel] boot failed", error);
    const known = module && error instanceof module.BootError ? error : undefined;
    const reason = known?.reason ?? (error instanceof Error ? error.message : String(error));
    if (isDesktop()) return { kind: "running", bootError: reason };
    const missing = known?.missing ?? null;
    return {
      kind: "failed",
      reason,
      dataDir: known?.dataDir ?? null,
      ...(missing === null ? {} : { missing }),
    };
  }
}
