import { describe, expect, it, vi } from "vitest";
import type { OpResult } from "../backend/envelope";
import type { HostEvent } from "./bootHost";
import { createKitchenLink, KITCHEN_ACTIVE_MS } from "./kitchenLink";
import { eventually } from "../test/eventually";

const tickets = [{ key: "INV-0001-ABC", status: "new" }];
const BOUNDS = { day_start: "2026-03-01T02:00:00.000Z", ready_after: "2026-03-01T08:50:00.000Z" };

// A window-event bus between the two pages and a clock the test moves.
function fixture(
  setStatus: OpResult = { ok: true, data: { key: "K", status: "ready", order_no: 7 } },
  pushEveryMs?: number,
) {
  const handlers = new Map<string, (event: HostEvent) => void>();
  const emitted: { target: string; event: string; payload: unknown }[] = [];
  let clock = 1_000_000;
  let marks = 0;
  const run = vi.fn(async (op: string, payload?: unknown): Promise<OpResult> => {
    if (op === "kitchen.changes") {
      const { since } = payload as { since: string };
      const data = { mark: `m${++marks}`, full: since === "", ...BOUNDS, tickets };
      return { ok: true, data };
    }
    if (op === "kitchen.setStatus") return setStatus;
    return { ok: false, code: "UNKNOWN_OP", message: op };
  });
  const ready = vi.fn();
  const invoke = vi.fn(async () => "opened");
  const link = createKitchenLink(run, {
    host: {
      invoke,
      listen: async (event, handler) => handlers.set(event, handler),
      emitTo: async (target, event, payload) => {
        emitted.push({ target, event, payload });
      },
    },
    now: () => clock,
    ready,
    pushEveryMs,
  });
  const fromKitchen = async (event: string, payload: unknown = null) => {
    handlers.get(event)!({ event, payload, source: "kitchen" });
    await eventually(() => expect(emitted.length).toBeGreaterThan(0));
  };
  return {
    link,
    run,
    ready,
    invoke,
    emitted,
    fromKitchen,
    advance: (ms: number) => (clock += ms),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("kitchen link", () => {
  it("answers a pull with the list sent to the kitchen window", async () => {
    const f = fixture();
    await f.fromKitchen("kitchen:pull");
    expect(f.emitted).toEqual([
      {
        target: "kitchen",
        event: "kitchen:tickets",
        payload: { ok: true, base: "", mark: "m1", full: true, ...BOUNDS, tickets },
      },
    ]);
  });

  it("sends each list from the mark of the last one sent, a pull's from the window's own", async () => {
    const f = fixture();
    await f.fromKitchen("kitchen:pull", { mark: "" });
    await f.link.push();
    await f.fromKitchen("kitchen:set", { key: "K", status: "new" });
    await eventually(() => expect(f.emitted).toHaveLength(3));
    await f.fromKitchen("kitchen:pull", { mark: "m1" });
    await eventually(() => expect(f.emitted).toHaveLength(4));
    const sent = f.emitted.map(({ payload }) => payload as { base: string; mark: string });
    expect(sent.map(({ base, mark }) => `${base}>${mark}`)).toEqual([
      ">m1",
      "m1>m2",
      "m2>m3",
      "m1>m4",
    ]);
  });

  it("sends one list at a time; pushes that pile up meanwhile become one", async () => {
    const f = fixture();
    await f.fromKitchen("kitchen:pull");
    let release: () => void = () => undefined;
    f.run.mockImplementationOnce(async () => {
      await new Promise<void>((resolve) => (release = resolve));
      return { ok: true, data: { mark: "slow", full: false, ...BOUNDS, tickets: [] } };
    });
    const first = f.link.push();
    await settle();
    expect(f.run).toHaveBeenCalledTimes(2);
    const piled = [f.link.push(), f.link.push(), f.link.push()];
    await settle();
    expect(f.run).toHaveBeenCalledTimes(2);
    release();
    await Promise.all([first, ...piled]);
    expect(f.run).toHaveBeenCalledTimes(3);
    expect(f.run.mock.calls.at(-1)).toEqual(["kitchen.changes", { since: "slow" }]);
  });

  it("pushes a rush's changes at its pace, together; a pull is answered at once", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const f = fixture(undefined, 3000);
      await f.fromKitchen("kitchen:pull");
      const lists = () => f.emitted.map(({ payload }) => (payload as { base: string }).base);
      const later = (ms: number) => {
        f.advance(ms);
        return vi.advanceTimersByTimeAsync(ms);
      };

      await f.link.push();
      expect(lists()).toEqual(["", "m1"]);
      await later(1000);
      const sale = { action: "sendTableOrder" };
      const held = [f.link.push(), f.link.afterInvoke("db", sale, { ok: true, data: {} })];
      await later(1000);
      void f.link.push();
      await vi.advanceTimersByTimeAsync(0);
      expect(lists()).toHaveLength(2);
      await later(1000);
      await Promise.all(held);
      expect(lists()).toEqual(["", "m1", "m2"]);
      // A pull within the pace is answered at once; after a quiet spell a push goes at once.
      await f.fromKitchen("kitchen:pull", { mark: "m3" });
      expect(lists()).toHaveLength(4);
      await later(5000);
      await f.link.push();
      expect(lists()).toHaveLength(5);
    } finally {
      vi.useRealTimers();
    }
  });

  it("passes a failed list on with its code and message", async () => {
    const f = fixture();
    f.run.mockResolvedValueOnce({ ok: false, code: "KITCHEN_OFF", message: "متوقفة" });
    await f.fromKitchen("kitchen:pull");
    expect(f.emitted[0]!.payload).toEqual({ ok: false, code: "KITCHEN_OFF", message: "متوقفة" });
  });

  it.each([
    { name: "30 s after a pull", wait: 30_000, pushed: true },
    { name: "just inside the minute", wait: KITCHEN_ACTIVE_MS - 1, pushed: true },
    { name: "90 s after a pull", wait: 90_000, pushed: false },
  ])("pushes after a sale $name: $pushed", async ({ wait, pushed }) => {
    const f = fixture();
    await f.fromKitchen("kitchen:pull");
    f.emitted.length = 0;
    f.advance(wait);
    await f.link.afterInvoke("db", { action: "completeSaleFast" }, { ok: true, data: {} });
    await f.link.push();
    expect(f.emitted.length).toBe(pushed ? 2 : 0);
  });

  it.each([
    { name: "another action", op: "db", payload: { action: "getProducts" }, ok: true },
    { name: "a failed sale", op: "db", payload: { action: "completeSaleFast" }, ok: false },
    {
      name: "another operation",
      op: "kitchen.list",
      payload: { action: "sendTableOrder" },
      ok: true,
    },
  ])("pushes nothing after $name", async ({ op, payload, ok }) => {
    const f = fixture();
    await f.fromKitchen("kitchen:pull");
    f.emitted.length = 0;
    const result: OpResult = ok ? { ok: true, data: null } : { ok: false, code: "X", message: "x" };
    await f.link.afterInvoke(op, payload, result);
    expect(f.emitted).toEqual([]);
  });

  it("never pushes to a kitchen that was never heard from", async () => {
    const f = fixture();
    await f.link.afterInvoke("db", { action: "sendTableOrder" }, { ok: true, data: {} });
    await f.link.push();
    expect(f.run).not.toHaveBeenCalled();
  });

  it("a ready mark announces the answered ticket, then sends the list", async () => {
    const f = fixture();
    await f.fromKitchen("kitchen:set", { key: "K", status: "ready" });
    expect(f.run).toHaveBeenCalledWith("kitchen.setStatus", { key: "K", status: "ready" });
    expect(f.ready).toHaveBeenCalledWith({ key: "K", status: "ready", order_no: 7 });
    expect(f.emitted[0]!.event).toBe("kitchen:tickets");
  });

  it.each([
    { name: "a ticket sent back", status: "new", result: { ok: true, data: {} } as OpResult },
    {
      name: "a failed mark",
      status: "ready",
      result: { ok: false, code: "NOT_FOUND", message: "غير موجود" } as OpResult,
    },
  ])("$name announces nothing but still sends the list", async ({ status, result }) => {
    const f = fixture(result);
    await f.fromKitchen("kitchen:set", { key: "K", status });
    await settle();
    expect(f.ready).not.toHaveBeenCalled();
    expect(f.emitted).toHaveLength(1);
  });

  it("opens through the host command with the automatic flag", async () => {
    const f = fixture();
    await expect(f.link.open(true)).resolves.toBe("opened");
    await f.link.open();
    expect(f.invoke.mock.calls).toEqual([
      ["open_kitchen", { auto: true }],
      ["open_kitchen", { auto: false }],
    ]);
  });
});
