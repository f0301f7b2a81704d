// The boot over the real host commands (the stdio driver) with a stand-in for the window shell,
// which records shell calls and lets a test deliver close requests.
import { afterEach } from "vitest";
import { startHostDriver, type HostDriver, type HostDriverOptions } from "../../test/hostDriver";
import type { BootHost, HostEvent } from "../bootHost";

export interface ShellDouble {
  driver: HostDriver;
  host: BootHost;
  /** Shell commands the page sent, in order. */
  shellCalls: string[];
  listens(event: string): boolean;
  requestClose(): void;
}

const drivers: HostDriver[] = [];

afterEach(async () => {
  // Work the boot queued (the start-up backup) finishes before its host goes away.
  await window.dafrelDesktop?.invoke("status");
  delete window.dafrelDesktop;
  delete window.dafrelKitchen;
  delete window.dafrelLan;
  await Promise.all(drivers.splice(0).map((driver) => driver.close()));
});

export function startShellDouble(options: HostDriverOptions = {}): ShellDouble {
  const driver = startHostDriver(options);
  drivers.push(driver);
  const shellCalls: string[] = [];
  const listeners = new Map<string, (event: HostEvent) => void>();
  return {
    driver,
    host: {
      invoke: (cmd, args) => driver.invoke(cmd, args),
      shell: async (cmd) => {
        shellCalls.push(cmd);
        return null as never;
      },
      // The host's own events (such as "lan:request") come from the driver.
      listen: async (event, handler) => {
        listeners.set(event, handler);
        const stop = driver.onEvent(event, (payload) =>
          handler({ event, payload, source: "host" }),
        );
        return () => {
          listeners.delete(event);
          stop();
        };
      },
    },
    shellCalls,
    listens: (event) => listeners.has(event),
    requestClose() {
      const handler = listeners.get("window:close-requested");
      if (!handler) throw new Error("nothing listens to close requests");
      handler({ event: "window:close-requested", payload: null, source: "main" });
    },
  };
}
