import type { HostClient } from "./platform.types";

export interface HostEvent {
  event: string;
  payload: unknown;
  source: string;
}

/** What the boot needs of the shell: commands, shell calls and window events (see host.ts). */
export interface BootHost extends HostClient {
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
}
