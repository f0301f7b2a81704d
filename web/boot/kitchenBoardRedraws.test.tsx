// @vitest-environment happy-dom
// A busy kitchen's board draws again only what a list changed: a poll that brings one new ticket
// draws that card, one that brings nothing draws none. Both boards run over a real database: a
// kitchen tablet whose client polls the shop network's router, and the till's own kitchen window
// whose client is fed by the main page's link.
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Chime } from "../app/kitchen/kitchenChime";
import { ticketTag } from "../app/kitchen/kitchenCards";
import type { KitchenClient, KitchenMessage } from "../app/kitchen/kitchenClient";
import { KitchenDisplay } from "../app/kitchen/KitchenDisplay";
import { lanKitchenClient } from "../app/lan/lanKitchenClient";
import { LAN_TOKEN_KEY } from "../app/lan/lanToken";
import { renderInDom, type Rendered } from "../app/ui/testing/renderInDom";
import type { OpResult } from "../backend/envelope";
import { startSetUpBackend, type TestBackend } from "../backend/testing/backendHarness";
import { pairTestTablet, tabletRequest } from "../backend/testing/pairedTablets";
import type { HostEvent } from "./bootHost";
import { createKitchenLink } from "./kitchenLink";
import { windowKitchenClient } from "./windowKitchenClient";
import { eventually } from "../test/eventually";

// Each card reads its tag once per drawing: the spy counts the drawings per ticket.
vi.mock("../app/kitchen/kitchenCards", async (original) => {
  const real = await original<typeof import("../app/kitchen/kitchenCards")>();
  return { ...real, ticketTag: vi.fn(real.ticketTag) };
});
const drawn = () =>
  vi
    .mocked(ticketTag)
    .mock.calls.map(([ticket]) => ticket.table_no)
    .sort((a, b) => a! - b!);

type Shop = TestBackend & { ownerId: string };
let shop: Shop;
const tokens = { waiter: "", kitchen: "", otherKitchen: "" };
let rounds = 0;

beforeAll(async () => {
  shop = await startSetUpBackend(
    { business_type: "restaurant", table_count: 40 },
    { forWholeFile: true },
  );
  await shop.call("db", {
    action: "upsertShop",
    payload: { lan_enabled: true, kitchen_screen: true },
  } as never);
  await shop.query(
    "INSERT INTO products (id, name, price_minor, created_at) VALUES ('A', 'شاورما', 10000, '2026-01-01T00:00:00.000Z')",
  );
  tokens.waiter = await pairTestTablet(shop, "waiter");
  tokens.kitchen = await pairTestTablet(shop, "kitchen");
  tokens.otherKitchen = await pairTestTablet(shop, "kitchen");
});

/** A waiter's round for a table: one new ticket. */
const round = (table_no: number) =>
  tabletRequest(shop, tokens.waiter, "POST", "/lan/api/table/send", "", {
    table_no,
    lines: [{ product_id: "A", qty: 1 }],
    request_id: `req-redraw-${++rounds}`,
  });
/** Another kitchen tablet marks the ticket of this table ready. */
async function markedElsewhere(table_no: number) {
  const tickets = await tabletRequest<{ key: string; table_no: number; status: string }[]>(
    shop,
    tokens.otherKitchen,
    "GET",
    "/lan/api/kitchen",
  );
  const { key } = tickets.find((t) => t.table_no === table_no && t.status === "new")!;
  await tabletRequest(shop, tokens.otherKitchen, "POST", "/lan/api/kitchen/status", "", {
    key,
    status: "ready",
  });
}

interface Board {
  client: KitchenClient;
  /** What brings the board the next list: the tablet's poll, the main page's push. */
  next(): unknown;
}

/** The tablet's client, its requests answered by the router as the host hands them over. */
function tabletBoard(): Board {
  localStorage.setItem(LAN_TOKEN_KEY, tokens.kitchen);
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const [path, query = ""] = url.split("?");
    const token = (init.headers as Record<string, string>).Authorization!.replace("Bearer ", "");
    const answer = (await shop.call("lan.request", {
      method: init.method,
      path,
      query,
      token,
      body: typeof init.body === "string" ? init.body : "",
    })) as { status: number; json: unknown };
    return new Response(JSON.stringify(answer.json), { status: answer.status });
  });
  const client = lanKitchenClient(() => undefined);
  return { client, next: () => client.pull() };
}

/** The kitchen window's client and the main page's link, over one window-event bus. */
function windowBoard(): Board {
  const handlers = new Map<string, (event: HostEvent) => void>();
  const host = {
    invoke: async () => null,
    shell: async () => false,
    listen: async (event: string, handler: (event: HostEvent) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    emitTo: async (_target: string, event: string, payload?: unknown) =>
      handlers.get(event)?.({ event, payload, source: "test" }),
  };
  const run = (op: string, payload?: unknown) => shop.invoke(op, payload) as Promise<OpResult>;
  const link = createKitchenLink(run, { host, now: Date.now, ready: () => undefined });
  return { client: windowKitchenClient(host), next: () => link.push() };
}

let rendered: Rendered | null = null;
beforeEach(async () => {
  // The clients' and the board's own timers stay still: the test says when a list comes.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  localStorage.clear();
  await shop.query("DELETE FROM kitchen_tickets");
});
afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe.each([
  { name: "a kitchen tablet", board: tabletBoard },
  { name: "the till's kitchen window", board: windowBoard },
])("the board of $name", ({ board }) => {
  it("draws the one card a list brings, none when it brings nothing, and past the ninth card none for a ticket gone", async () => {
    for (let table = 1; table <= 12; table++) await round(table);
    const { client, next } = board();
    let lists = 0;
    const counted: KitchenClient = {
      ...client,
      subscribe: (listener) =>
        client.subscribe((message: KitchenMessage) => {
          lists += 1;
          listener(message);
        }),
    };
    let chimes = 0;
    const chime: Chime = {
      play: () => (chimes++, "played"),
      unlock: async () => true,
      prepare: () => undefined,
    };
    rendered = await renderInDom(<KitchenDisplay client={counted} chime={chime} />);
    const root = rendered.container;
    const tables = () =>
      [...root.querySelectorAll(".kds-card")].map(
        (card) => card.querySelector(".kds-tag")!.textContent,
      );
    await act(() => eventually(() => expect(lists).toBe(1)));
    expect(tables()).toHaveLength(12);
    const listed = async (work: () => Promise<unknown> | unknown) => {
      vi.mocked(ticketTag).mockClear();
      const before = lists;
      await work();
      await act(async () => {
        next();
        await eventually(() => expect(lists).toBe(before + 1));
      });
      return drawn();
    };

    expect(await listed(() => undefined)).toEqual([]);
    expect(await listed(() => round(13))).toEqual([13]);
    expect(tables().at(-1)).toBe("طاولة 13");
    expect(chimes).toBe(1);
    expect(await listed(() => undefined)).toEqual([]);
    // The eleventh card goes: those after it move up, but past the ninth they carry no number key.
    expect(await listed(() => markedElsewhere(11))).toEqual([]);
    expect(tables()).toHaveLength(12);
    expect(root.querySelector(".kds-ready")!.textContent).toContain("↶");
    // The first card goes: the next nine take the number keys 1 to 9, and only they are drawn.
    expect(await listed(() => markedElsewhere(1))).toEqual([2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect([...root.querySelectorAll(".kds-card kbd")].map((kbd) => kbd.textContent)).toEqual([
      "1",
      "2",
      "3",
      "4",
      "5",
      "6",
      "7",
      "8",
      "9",
    ]);
    expect(chimes).toBe(1);
  });
});
