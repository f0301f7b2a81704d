// The steps the boot wires beside the backend: the kitchen window's link, the shop network's
// bridge and the self tests. Tests swap a step for a double of their own.
import type { BootHost } from "./bootHost";
import type { LanBridge, OperationRunner } from "./bridgeGlobals";
import { serveKitchen, type KitchenLink } from "./kitchenLink";
import { createLanBridge, type LanHooks } from "./lanBridge";

export interface BootSteps {
  serveKitchen(run: OperationRunner): KitchenLink;
  createLanBridge(
    run: OperationRunner,
    hooks: LanHooks,
    host: Pick<BootHost, "invoke" | "listen">,
  ): LanBridge;
  runSelftest(invoke: OperationRunner, dataDir: string, port: number): Promise<void>;
  runUiSelftest(dataDir: string): void;
}

export const BOOT_STEPS: BootSteps = {
  serveKitchen,
  createLanBridge,
  runSelftest: async (invoke, dataDir, port) => {
    const module = await import("./selftest/backendSelftest");
    await module.runSelftest(invoke, dataDir, port);
  },
  runUiSelftest: (dataDir) => {
    import("./selftest/uiSelftest")
      .then((module) => module.runUiSelftest(dataDir))
      .catch((error) => console.error("[dafrel] interface self test did not run", error));
  },
};
