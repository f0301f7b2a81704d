// Boot steps whose subsystems have not landed in this build. Each entry is null until its owner
// wires it here; the boot then skips the step, and the bridge globals answer a plain failure.
import type { OpResult } from "../backend/envelope";
import type { BootHost } from "./bootHost";
import type { KitchenBridge, LanBridge, OperationRunner } from "./bridgeGlobals";
import { serveKitchen } from "./kitchenLink";
import { createLanBridge } from "./lanBridge";

/** The main window's side of the kitchen-window link. */
export interface KitchenLink extends KitchenBridge {
  /** Called after every operation through the bridge; may push tickets to the kitchen window. */
  afterInvoke(op: string, payload: unknown, result: OpResult): void | Promise<void>;
  /** Sends the kitchen window a fresh list when it was heard from lately. */
  push(): void | Promise<void>;
}

export interface LanHooks {
  tables(): void;
  kitchen(): void;
  ready(ticket: unknown): void;
  sales(): void;
}

export interface LaterSubsystems {
  serveKitchen: ((run: OperationRunner) => KitchenLink) | null;
  createLanBridge:
    | ((
        run: OperationRunner,
        hooks: LanHooks,
        host: Pick<BootHost, "invoke" | "listen">,
      ) => LanBridge)
    | null;
  runSelftest: ((invoke: OperationRunner, dataDir: string, port: number) => Promise<void>) | null;
  runUiSelftest: ((dataDir: string) => void) | null;
  installBackButtonRule: (() => void) | null;
}

export const LATER_SUBSYSTEMS: LaterSubsystems = {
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
  installBackButtonRule: null,
};

export const KITCHEN_NOT_IN_BUILD = "شاشة المطبخ غير متاحة في هذه النسخة بعد";
export const LAN_NOT_IN_BUILD = "شبكة المحل غير متاحة في هذه النسخة بعد";

export function skippedStep(step: string): void {
  console.info(`[dafrel] boot step not in this build yet: ${step}`);
}

/** Stands in for the kitchen link: nothing to push to, and opening fails with a plain text. */
export function kitchenLinkNotInBuild(): KitchenLink {
  return {
    open: () => Promise.reject(KITCHEN_NOT_IN_BUILD),
    afterInvoke: () => undefined,
    push: () => undefined,
  };
}

/** Stands in for the shop-network bridge: every call fails with a plain text, like a host command. */
export function lanBridgeNotInBuild(): LanBridge {
  const fail = () => Promise.reject(LAN_NOT_IN_BUILD);
  return { start: fail, stop: fail, info: fail };
}
