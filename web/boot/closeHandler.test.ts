import { describe, expect, it, vi } from "vitest";
import type { BootHost, HostEvent } from "./bootHost";
import { installCloseHandler } from "./closeHandler";
import { eventually } from "../test/eventually";

function windowShell() {
  const shellCalls: string[] = [];
  let onClose: ((event: HostEvent) => void) | undefined;
  const host: BootHost = {
    invoke: () => Promise.reject("no commands here"),
    shell: async (cmd) => {
      shellCalls.push(cmd);
      return null as never;
    },
    listen: async (event, handler) => {
      if (event === "window:close-requested") onClose = handler;
      return () => undefined;
    },
  };
  const requestClose = () =>
    onClose!({ event: "window:close-requested", payload: null, source: "main" });
  return { host, shellCalls, requestClose };
}

function heldShutdown() {
  let finish!: (error?: unknown) => void;
  const shutdown = vi.fn(
    () =>
      new Promise<void>(
        (resolve, reject) => (finish = (error) => (error ? reject(error) : resolve())),
      ),
  );
  return { shutdown, finish: (error?: unknown) => finish(error) };
}

describe("installCloseHandler", () => {
  it("holds the first request until the shutdown has finished, then destroys the window", async () => {
    const shell = windowShell();
    const { shutdown, finish } = heldShutdown();
    await installCloseHandler(shell.host, shutdown);

    shell.requestClose();
    await Promise.resolve();
    expect(shutdown).toHaveBeenCalledTimes(1);
    expect(shell.shellCalls).toEqual([]);
    finish();
    await eventually(() => expect(shell.shellCalls).toEqual(["window.destroy"]));
  });

  it("closes at once on a second request that comes while the shutdown runs", async () => {
    const shell = windowShell();
    const { shutdown } = heldShutdown();
    await installCloseHandler(shell.host, shutdown);

    shell.requestClose();
    shell.requestClose();
    await eventually(() => expect(shell.shellCalls).toEqual(["window.destroy"]));
    expect(shutdown).toHaveBeenCalledTimes(1);
  });

  it("logs a failed shutdown and destroys the window all the same", async () => {
    const shell = windowShell();
    const { shutdown, finish } = heldShutdown();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await installCloseHandler(shell.host, shutdown);

    shell.requestClose();
    finish("database is locked");
    await eventually(() => expect(shell.shellCalls).toEqual(["window.destroy"]));
    expect(logged).toHaveBeenCalledWith("[dafrel] shutdown failed", "database is locked");
    logged.mockRestore();
  });
});
