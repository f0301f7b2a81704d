// The three page globals the boot installs in the main window, and the screen preset the host
// gives the kitchen window.
import type { OpResult } from "../backend/envelope";

/** Runs one backend operation; answers its envelope and never rejects. */
export type OperationRunner = (op: string, payload?: unknown) => Promise<OpResult>;

export interface DesktopBridge {
  invoke: OperationRunner;
}

export interface KitchenBridge {
  /** Opens or focuses the kitchen window; answers the host's word for what it did. */
  open(auto?: boolean): Promise<string>;
}

/** The shop-network server's state, as `lan_start` and `lan_info` answer it. */
export interface LanStatus {
  running: boolean;
  port: number;
  addresses: string[];
}

export interface LanBridge {
  start(): Promise<LanStatus>;
  stop(): Promise<null>;
  info(): Promise<LanStatus>;
}

declare global {
  interface Window {
    dafrelDesktop?: DesktopBridge;
    dafrelKitchen?: KitchenBridge;
    dafrelLan?: LanBridge;
    __DAFREL_SCREEN__?: string;
  }
}
