import { afterEach, describe, expect, it, vi } from "vitest";
import type { OpResult } from "../backend/envelope";
import { startHostDriver, type HostDriver } from "../test/hostDriver";
import type { HostEvent } from "./bootHost";
import type { LanStatus } from "./bridgeGlobals";
import { createLanBridge, LAN_FAILURE_MESSAGE, type LanRequestEvent } from "./lanBridge";
import { eventually } from "../test/eventually";

function recordingHooks() {
  const calls: unknown[][] = [];
  return {
    calls,
    hooks: {
      tables: () => calls.push(["tables"]),
      kitchen: () => calls.push(["kitchen"]),
      ready: (ticket: unknown) => calls.push(["ready", ticket]),
      sales: () => calls.push(["sales"]),
    },
  };
}

// The host as the bridge sees it: one listener to feed, and the commands it was sent.
function hostDouble(reply: (args: Record<string, unknown>) => Promise<unknown> = async () => null) {
  let deliver: ((event: HostEvent) => void) | undefined;
  const commands: [string, Record<string, unknown> | undefined][] = [];
  return {
    commands,
    host: {
      invoke: async <T>(cmd: string, args?: Record<string, unknown>) => {
        commands.push([cmd, args]);
        return (await reply(args ?? {})) as T;
      },
      listen: async (event: string, handler: (event: HostEvent) => void) => {
        if (event === "lan:request") deliver = handler;
        return () => undefined;
      },
    },
    send(payload: Partial<LanRequestEvent>) {
      const request = {
        id: 7,
        method: "POST",
        path: "/",
        query: "",
        token: "",
        body: "",
        ...payload,
      };
      deliver!({ event: "lan:request", payload: request, source: "host" });
    },
  };
}

async function answerOne(result: OpResult, path: string) {
  const double = hostDouble();
  const { calls, hooks } = recordingHooks();
  const run = vi.fn(async () => result);
  createLanBridge(run, hooks, double.host);
  double.send({ path });
  await eventually(() => expect(double.commands).toHaveLength(1));
  await Promise.resolve();
  const [cmd, args] = double.commands[0];
  expect(cmd).toBe("lan_reply");
  return { args: args!, calls, run };
}

describe("createLanBridge", () => {
  it.each([
    {
      result: { ok: false as const, code: "NOT_PAIRED", message: "الجهاز غير مقترن" },
      json: { code: "NOT_PAIRED", message: "الجهاز غير مقترن" },
    },
    {
      result: { ok: false as const, code: "", message: "" },
      json: { code: "INTERNAL", message: LAN_FAILURE_MESSAGE },
    },
  ])("answers a failed operation with 500 and its code $json.code", async ({ result, json }) => {
    const { args, calls } = await answerOne(result, "/lan/api/table/send");
    expect(args).toEqual({ id: 7, status: 500, body: JSON.stringify(json) });
    expect(calls).toEqual([]);
  });

  const ticket = { id: "T00000000000A:1", status: "ready" };
  it.each([
    ["/lan/api/table/send", 200, { order: "T1", round: 2 }, [["tables"], ["kitchen"]]],
    ["/lan/api/table/send", 409, { code: "VERSION" }, []],
    ["/lan/api/cashier", 200, { changed: true }, [["tables"], ["kitchen"], ["sales"]]],
    ["/lan/api/cashier", 200, { changed: false }, []],
    ["/lan/api/kitchen/status", 200, ticket, [["kitchen"], ["ready", ticket]]],
    ["/lan/api/kitchen/status", 200, { id: "x", status: "new" }, [["kitchen"]]],
    ["/lan/api/kitchen/status", 403, { status: "ready" }, []],
    ["/lan/api/menu", 200, { items: [] }, []],
  ])("after %s answered %i tells the page %j", async (path, status, json, expected) => {
    const { args, calls, run } = await answerOne({ ok: true, data: { status, json } }, path);
    expect(run).toHaveBeenCalledWith("lan.request", expect.objectContaining({ id: 7, path }));
    expect(args).toEqual({ id: 7, status, body: JSON.stringify(json) });
    await eventually(() => expect(calls).toEqual(expected));
  });

  it("still tells the page when the host refuses the reply, and says so in the console", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const double = hostDouble(() => Promise.reject("غير متاح"));
    const { calls, hooks } = recordingHooks();
    createLanBridge(
      async () => ({ ok: true, data: { status: 200, json: {} } }),
      hooks,
      double.host,
    );
    await Promise.resolve();
    double.send({ path: "/lan/api/table/send" });
    await eventually(() => expect(calls).toEqual([["tables"], ["kitchen"]]));
    expect(errors).toHaveBeenCalledWith("[dafrel] shop-network reply not taken", "غير متاح");
    errors.mockRestore();
  });
});

describe("createLanBridge over the host's server", () => {
  let driver: HostDriver | undefined;
  afterEach(async () => {
    await driver?.close();
    driver = undefined;
  });

  it("answers a tablet's HTTP request with the router's answer and stops the server", async () => {
    driver = startHostDriver({ env: { DAFREL_LAN_BIND: "127.0.0.1", DAFREL_LAN_PORT: "0" } });
    const host = driver;
    const seen: unknown[] = [];
    const run = async (_op: string, payload?: unknown): Promise<OpResult> => {
      seen.push(payload);
      const request = payload as LanRequestEvent;
      if (request.path === "/lan/api/broken") return { ok: false, code: "BROKEN", message: "عطل" };
      return { ok: true, data: { status: 200, json: { order: "T1", round: 1 } } };
    };
    const bridge = createLanBridge(run, recordingHooks().hooks, {
      invoke: (cmd, args) => host.invoke(cmd, args),
      listen: async (event, handler) =>
        host.onEvent(event, (payload) => handler({ event, payload, source: "host" })),
    });
    const status: LanStatus = await bridge.start();
    expect(status).toMatchObject({ running: true, addresses: ["127.0.0.1"] });
    const base = `http://127.0.0.1:${status.port}`;

    // No database is open here, so the host has no list of paired devices and lets a token of the
    // right shape through to the page.
    const token = "a".repeat(64);
    const sent = await fetch(`${base}/lan/api/table/send?t=4`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify({ table: 4 }),
    });
    expect(sent.status).toBe(200);
    expect(sent.headers.get("cache-control")).toBe("no-store");
    expect(await sent.json()).toEqual({ order: "T1", round: 1 });
    expect(seen[0]).toEqual({
      id: 1,
      method: "POST",
      path: "/lan/api/table/send",
      query: "t=4",
      token,
      body: '{"table":4}',
      peer: "127.0.0.1",
    });

    const broken = await fetch(`${base}/lan/api/broken`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(broken.status).toBe(500);
    expect(await broken.json()).toEqual({ code: "BROKEN", message: "عطل" });

    await expect(bridge.stop()).resolves.toBeNull();
    await expect(bridge.info()).resolves.toEqual({ running: false, port: 0, addresses: [] });
  });
});
