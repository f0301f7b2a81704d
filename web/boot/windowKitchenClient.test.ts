import { describe, expect, it, vi } from "vitest";
import type { HostEvent } from "./bootHost";
import { windowKitchenClient } from "./windowKitchenClient";
import { eventually } from "../test/eventually";

const BOUNDS = { day_start: "2026-03-01T02:00:00.000Z", ready_after: "2026-03-01T08:50:00.000Z" };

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
    await eventually(() => expect(f.host.listen).toHaveBeenCalled());
    await Promise.resolve();
    f.deliver({ ok: true, base: "", mark: "m1", full: true, ...BOUNDS, tickets: [] });
    expect(seen).toEqual([{ ok: true, tickets: [] }]);
    stop();
    expect(f.unlisten).toHaveBeenCalledTimes(1);

    const early = fakeHost();
    windowKitchenClient(early.host).subscribe(() => undefined)();
    await eventually(() => expect(early.unlisten).toHaveBeenCalledTimes(1));
  });

  it("a pull that finds no main window is ignored", async () => {
    const f = fakeHost();
    f.host.emitTo.mockRejectedValueOnce("no main window");
    expect(() => windowKitchenClient(f.host).pull()).not.toThrow();
    expect(f.host.emitTo).toHaveBeenCalledWith("main", "kitchen:pull", { mark: "" });
  });

  it("merges lists that start from its mark; one that does not is set aside and it pulls with its mark", async () => {
    const f = fakeHost();
    const seen: { ok: boolean; tickets?: { key: string; status: string }[] }[] = [];
    const client = windowKitchenClient(f.host);
    client.subscribe((message) => seen.push(message as never));
    await eventually(() => expect(f.host.listen).toHaveBeenCalled());
    const ticket = (key: string, status: string) => ({
      key,
      status,
      created_at: `2026-03-01T09:0${key.length}:00.000Z`,
      updated_at: "2026-03-01T09:00:00.000Z",
    });
    const list = (base: string, mark: string, full: boolean, tickets: unknown[]) =>
      f.deliver({ ok: true, base, mark, full, ...BOUNDS, tickets });
    list("", "m1", true, [ticket("A", "new"), ticket("BB", "new")]);
    list("m1", "m2", false, [ticket("A", "cancelled")]);
    list("m1", "m3", false, [ticket("CCC", "new")]);
    f.deliver({ ok: false, code: "KITCHEN_OFF", message: "متوقفة" });
    list("m2", "m4", false, [ticket("CCC", "new")]);
    expect(seen.map((m) => (m.ok ? m.tickets!.map((t) => t.key).join(",") : "error"))).toEqual([
      "A,BB",
      "BB",
      "error",
      "BB,CCC",
    ]);
    expect(f.host.emitTo.mock.calls).toEqual([["main", "kitchen:pull", { mark: "m2" }]]);
  });
});
