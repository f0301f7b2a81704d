import { describe, expect, it, vi } from "vitest";
import type { HostEvent } from "./bootHost";
import { windowKitchenClient } from "./windowKitchenClient";

function fakeHost(refocus: () => Promise<unknown> = async () => null) {
  const calls: unknown[][] = [];
  let handler: ((event: HostEvent) => void) | null = null;
  const unlisten = vi.fn();
  const host = {
    listen: vi.fn(async (_event: string, h: (event: HostEvent) => void) => {
      handler = h;
      return unlisten;
    }),
    emitTo: vi.fn(async (...args: unknown[]) => void calls.push(["emitTo", ...args])),
    invoke: vi.fn(async (cmd: string) => {
      calls.push(["invoke", cmd]);
      return refocus();
    }),
    shell: vi.fn(async () => true),
  };
  return {
    host,
    calls,
    unlisten,
    deliver: (payload: unknown) => handler!({ event: "kitchen:tickets", payload, source: "main" }),
  };
}

describe("kitchen window client", () => {
  it("marks through the main window, then gives the keyboard back, even when that fails", async () => {
    const f = fakeHost(() => Promise.reject("no main window"));
    await windowKitchenClient(f.host).setStatus("K", "ready");
    expect(f.calls).toEqual([
      ["emitTo", "main", "kitchen:set", { key: "K", status: "ready" }],
      ["invoke", "kitchen_refocus"],
    ]);
  });

  it("hands each list to the listener and stops listening when asked, even before listening began", async () => {
    const f = fakeHost();
    const seen: unknown[] = [];
    const stop = windowKitchenClient(f.host).subscribe((message) => seen.push(message));
    await vi.waitFor(() => expect(f.host.listen).toHaveBeenCalled());
    await Promise.resolve();
    f.deliver({ ok: true, tickets: [] });
    expect(seen).toEqual([{ ok: true, tickets: [] }]);
    stop();
    expect(f.unlisten).toHaveBeenCalledTimes(1);

    const early = fakeHost();
    windowKitchenClient(early.host).subscribe(() => undefined)();
    await vi.waitFor(() => expect(early.unlisten).toHaveBeenCalledTimes(1));
  });

  it("a pull that finds no main window is ignored", async () => {
    const f = fakeHost();
    f.host.emitTo.mockRejectedValueOnce("no main window");
    expect(() => windowKitchenClient(f.host).pull()).not.toThrow();
    expect(f.host.emitTo).toHaveBeenCalledWith("main", "kitchen:pull");
  });
});
