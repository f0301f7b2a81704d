// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lanKitchenClient, TABLET_POLL_MS } from "./lanKitchenClient";
import { LAN_TOKEN_KEY, readLanToken } from "./lanToken";
import { LanError, OFFLINE_MESSAGE, tabletFetch } from "./tabletFetch";
import { eventually } from "../../test/eventually";

const answer = (status: number, body: string) => new Response(body, { status });

const BOUNDS = { day_start: "2026-03-01T02:00:00.000Z", ready_after: "2026-03-01T11:50:00.000Z" };
const whole = (mark: string, tickets: unknown[]) => ({ mark, full: true, ...BOUNDS, tickets });

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  localStorage.clear();
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("tabletFetch", () => {
  it.each([
    { name: "unpaired", token: null, auth: undefined },
    { name: "paired", token: "ab".repeat(32), auth: `Bearer ${"ab".repeat(32)}` },
  ])("a GET when $name carries the JSON type and only a real token", async ({ token, auth }) => {
    if (token) localStorage.setItem(LAN_TOKEN_KEY, token);
    fetchMock.mockResolvedValue(answer(200, "[]"));
    await tabletFetch("/lan/api/kitchen");
    const [path, init] = fetchMock.mock.calls[0]!;
    expect(path).toBe("/lan/api/kitchen");
    expect(init).toMatchObject({ method: "GET", cache: "no-store", body: undefined });
    expect(init.headers).toEqual(
      auth
        ? { "Content-Type": "application/json", Authorization: auth }
        : { "Content-Type": "application/json" },
    );
  });

  it.each([
    {
      name: "no answer",
      reply: () => Promise.reject(new TypeError("down")),
      code: "OFFLINE",
      message: OFFLINE_MESSAGE,
      status: 0,
    },
    {
      name: "an empty refusal",
      reply: async () => answer(413, ""),
      code: "ERROR",
      message: "تعذّر تنفيذ الطلب",
      status: 413,
    },
    {
      name: "the backend's error",
      reply: async () => answer(401, '{"code":"UNPAIRED","message":"الجهاز غير مربوط"}'),
      code: "UNPAIRED",
      message: "الجهاز غير مربوط",
      status: 401,
    },
  ])("turns $name into a LanError", async ({ reply, code, message, status }) => {
    fetchMock.mockImplementation(reply);
    const error = await tabletFetch("/lan/api/tables").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(LanError);
    expect(error).toMatchObject({ code, message, status });
  });

  it("answers a 2xx body that is not JSON as an empty object", async () => {
    fetchMock.mockResolvedValue(answer(200, "ok"));
    await expect(tabletFetch("/x")).resolves.toEqual({});
  });
});

describe("kitchen tablet client", () => {
  it("polls every 3 s without piling polls up, and reports failures to the display", async () => {
    vi.useFakeTimers();
    const pending: ((r: Response) => void)[] = [];
    fetchMock.mockImplementation(() => new Promise<Response>((resolve) => pending.push(resolve)));
    const seen: unknown[] = [];
    const stop = lanKitchenClient(() => undefined).subscribe((m) => seen.push(m));
    expect(fetchMock).not.toHaveBeenCalled();
    // A poll held by the server 15 s: the ticks meanwhile start nothing.
    await vi.advanceTimersByTimeAsync(TABLET_POLL_MS * 5);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    pending.shift()!(answer(200, JSON.stringify(whole("m1", [{ key: "K" }]))));
    await vi.advanceTimersByTimeAsync(TABLET_POLL_MS);
    expect(seen).toEqual([{ ok: true, tickets: [{ key: "K" }] }]);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    pending.shift()!(answer(504, '{"code":"TIMEOUT","message":"تأخر"}'));
    await vi.advanceTimersByTimeAsync(0);
    expect(seen.at(-1)).toEqual({ ok: false, code: "TIMEOUT", message: "تأخر" });
    stop();
    await vi.advanceTimersByTimeAsync(TABLET_POLL_MS * 3);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("hands back the last answer's mark and shows the changes merged into the list", async () => {
    const ticket = (key: string, status: string, at: string) => ({
      key,
      status,
      created_at: at,
      updated_at: at,
    });
    const first = whole("m1", [
      ticket("A", "new", "2026-03-01T11:55:00.000Z"),
      ticket("B", "new", "2026-03-01T11:56:00.000Z"),
    ]);
    const changes = {
      ...first,
      mark: "m2",
      full: false,
      tickets: [
        ticket("B", "cancelled", "2026-03-01T11:56:00.000Z"),
        {
          ...ticket("A", "ready", "2026-03-01T11:55:00.000Z"),
          updated_at: "2026-03-01T11:58:00.000Z",
        },
        ticket("C", "new", "2026-03-01T11:59:00.000Z"),
      ],
    };
    const replies = [first, changes, { ...changes, mark: "m3", tickets: [] }];
    fetchMock.mockImplementation(async () => answer(200, JSON.stringify(replies.shift())));
    const seen: { tickets?: { key: string; status: string }[] }[] = [];
    const client = lanKitchenClient(() => undefined);
    client.subscribe((m) => seen.push(m as never));
    for (const shown of [1, 2, 3]) {
      client.pull();
      await eventually(() => expect(seen).toHaveLength(shown));
    }
    expect(fetchMock.mock.calls.map(([path]) => path)).toEqual([
      "/lan/api/kitchen?since=",
      "/lan/api/kitchen?since=m1",
      "/lan/api/kitchen?since=m2",
    ]);
    const keys = seen.map((m) => m.tickets!.map((t) => `${t.key} ${t.status}`));
    expect(keys).toEqual([
      ["A new", "B new"],
      ["A ready", "C new"],
      ["A ready", "C new"],
    ]);
  });

  it("forgets the token and reports the unpairing instead of an error", async () => {
    localStorage.setItem(LAN_TOKEN_KEY, "cd".repeat(32));
    fetchMock.mockResolvedValue(answer(401, '{"code":"UNPAIRED","message":"x"}'));
    const onUnpaired = vi.fn();
    const seen: unknown[] = [];
    const client = lanKitchenClient(onUnpaired);
    client.subscribe((m) => seen.push(m));
    client.pull();
    await eventually(() => expect(onUnpaired).toHaveBeenCalled());
    expect(readLanToken()).toBe("");
    expect(seen).toEqual([]);
  });

  it("a mark posts the status, then pulls; a failed mark is thrown to the display", async () => {
    fetchMock.mockResolvedValue(answer(200, "{}"));
    const client = lanKitchenClient(() => undefined);
    await client.setStatus("T1:1", "ready");
    expect(fetchMock.mock.calls[0]![0]).toBe("/lan/api/kitchen/status");
    expect(JSON.parse(fetchMock.mock.calls[0]![1].body)).toEqual({ key: "T1:1", status: "ready" });
    await eventually(() => expect(fetchMock.mock.calls[1]![0]).toBe("/lan/api/kitchen?since="));
    fetchMock.mockRejectedValue(new TypeError("down"));
    await expect(client.setStatus("T1:1", "new")).rejects.toMatchObject({ code: "OFFLINE" });
  });
});
