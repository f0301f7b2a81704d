// @vitest-environment happy-dom
// The waiter's screens against the real cash desk: every request goes through the desk's shop-network
// router on a real database. The phone's link can hold a send back while the waiter keeps tapping,
// and can lose a reply after the desk has stored the round.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { startSetUpBackend, type TestBackend } from "../../backend/testing/backendHarness";
import { waitFor } from "../testing/desktopBackend";
import { LAN_TOKEN_KEY } from "../lan/lanToken";
import { click, renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { WaiterApp } from "./WaiterApp";

interface SentRound {
  request_id: string;
  lines: unknown[];
}

let shop: TestBackend;
let rendered: Rendered | null = null;
const sent: SentRound[] = [];
/** The next send waits for `release` before it reaches the desk; `loseReply` drops the desk's answer. */
let gate: { release: () => void; loseReply: boolean } | null = null;

async function deskAnswer(target: string, init: RequestInit): Promise<Response> {
  // As the host's server hands it on: the path, and the query apart.
  const [path, query = ""] = target.split(/\?(.*)/s);
  const token = String((init.headers as Record<string, string>).Authorization ?? "").replace(
    "Bearer ",
    "",
  );
  const body = typeof init.body === "string" ? init.body : "";
  let loseReply = false;
  if (init.method === "POST" && path === "/lan/api/table/send") {
    sent.push(JSON.parse(body) as SentRound);
    if (gate) {
      const held = gate;
      gate = null;
      loseReply = held.loseReply;
      await new Promise<void>((resolve) => (held.release = resolve));
    }
  }
  const request = { method: init.method, path, query, token, body };
  const answer = await shop.invoke("lan.request", request);
  if (!answer.ok) throw new Error(`lan.request failed: ${answer.code}`);
  if (loseReply) throw new TypeError("Failed to fetch");
  const { status, json } = answer.data as { status: number; json: unknown };
  return new Response(JSON.stringify(json), { status });
}

beforeEach(async () => {
  sent.length = 0;
  gate = null;
  shop = await startSetUpBackend({ business_type: "restaurant", table_count: 4 });
  await shop.call("db", {
    action: "upsertShop",
    payload: { lan_enabled: true, kitchen_screen: true },
  });
  for (const [id, name, sell] of [
    ["P1", "شاورما", 600],
    ["P2", "كولا", 50],
  ] as const) {
    await shop.call("db", {
      action: "insertProduct",
      payload: { id, code: id, name, sell, unit: "قطعة", qty: 50 } as never,
    });
  }
  const { code } = await shop.call("lan.pairStart", { role: "waiter" });
  const paired = await shop.call("lan.request", {
    method: "POST",
    path: "/lan/api/pair",
    body: JSON.stringify({ code, name: "ويتر 1" }),
  });
  localStorage.clear();
  localStorage.setItem(LAN_TOKEN_KEY, (paired as { json: { token: string } }).json.token);
  vi.stubGlobal("fetch", vi.fn(deskAnswer));
});

afterEach(async () => {
  await rendered?.unmount();
  rendered = null;
  vi.unstubAllGlobals();
});

const scope = () => rendered!.container;
const sendButton = () => scope().querySelector<HTMLButtonElement>(".wtr-send .wtr-primary")!;

async function openTable(tableNo: number) {
  rendered = await renderInDom(<WaiterApp />);
  const table = await waitFor(() =>
    [...scope().querySelectorAll(".wtr-table")].find(
      (button) => button.querySelector(".wtr-table-no")?.textContent === String(tableNo),
    ),
  );
  await click(table);
}

async function pick(name: string) {
  await click(
    [...scope().querySelectorAll(".wtr-product")].find(
      (button) => button.querySelector("strong")?.textContent === name,
    )!,
  );
}

/** Presses send with the link holding the round back; answers a function that lets it through. */
async function sendHeldBack(loseReply: boolean): Promise<() => Promise<void>> {
  const held = { release: () => undefined, loseReply };
  gate = held;
  await click(sendButton());
  await waitFor(() => sent.length > 0 && gate === null);
  expect(sendButton().textContent).toBe("يُرسَل…");
  return async () => {
    held.release();
    await waitFor(() => sendButton() === null || sendButton().textContent !== "يُرسَل…");
  };
}

/** The draft lines the waiter can still change, as name and quantity. */
const editable = () =>
  [...scope().querySelectorAll(".wtr-line:not(.wtr-line-held)")]
    .filter((line) => line.querySelector(".wtr-stepper"))
    .map((line) => [
      line.querySelector("strong")?.textContent,
      line.querySelector(".wtr-qty")?.textContent,
    ]);

async function storedOrder(tableNo: number) {
  const [order] = await shop.query<{ id: string; items_json: string; rounds: number }>(
    "SELECT id, items_json, rounds FROM table_orders WHERE table_no = ? AND status = 'open'",
    [tableNo],
  );
  const items = (JSON.parse(order!.items_json) as { product_id: string; qty: number }[]).map(
    (item) => [item.product_id, item.qty],
  );
  const [{ requests }] = await shop.query<{ requests: number }>(
    "SELECT COUNT(*) AS requests FROM table_order_requests WHERE order_id = ?",
    [order!.id],
  );
  const [{ tickets }] = await shop.query<{ tickets: number }>(
    "SELECT COUNT(*) AS tickets FROM kitchen_tickets WHERE invoice_id = ?",
    [order!.id],
  );
  return { items, rounds: order!.rounds, requests, tickets };
}

it("a product tapped while a round is out stays in the draft and goes in the next round", async () => {
  await openTable(1);
  await pick("شاورما");
  await pick("شاورما");
  const letThrough = await sendHeldBack(false);
  // The round that went out cannot change any more; what the waiter taps now is a new draft.
  expect(scope().querySelector('[aria-label="زيادة شاورما"]')).toBeNull();
  await pick("شاورما");
  await pick("كولا");
  await letThrough();

  expect(editable()).toEqual([
    ["شاورما", "1"],
    ["كولا", "1"],
  ]);
  expect(scope().querySelector(".wtr-toast")?.textContent).toContain("أُرسل للمطبخ · طاولة 1");
  expect(sendButton().textContent).toBe("أرسل إلى المطبخ (2)");
  await click(sendButton());
  await waitFor(() => scope().querySelector(".wtr-tables"));

  expect(sent.map((round) => round.lines)).toEqual([
    [{ product_id: "P1", qty: 2, modifier_ids: [], note: "" }],
    [
      { product_id: "P1", qty: 1, modifier_ids: [], note: "" },
      { product_id: "P2", qty: 1, modifier_ids: [], note: "" },
    ],
  ]);
  expect(sent[1]!.request_id).not.toBe(sent[0]!.request_id);
  expect(await storedOrder(1)).toEqual({
    items: [
      ["P1", 3],
      ["P2", 1],
    ],
    rounds: 2,
    requests: 2,
    tickets: 2,
  });
  expect(localStorage.getItem("dafrel.waiter.draft.1")).toBeNull();
});

it("after a lost reply the retry is the round that went out, and the lines added meanwhile follow it", async () => {
  await openTable(2);
  await pick("شاورما");
  const letThrough = await sendHeldBack(true);
  await pick("كولا");
  await letThrough();
  expect(scope().querySelector(".wtr-send .wtr-error")?.textContent).toContain(
    "لا اتصال بكمبيوتر الكاشير",
  );
  expect(sendButton().textContent).toBe("أعد الإرسال");
  await pick("كولا");
  expect(editable()).toEqual([["كولا", "2"]]);

  await click(sendButton());
  await waitFor(() => scope().querySelector(".wtr-tables"));
  const [first, again, added] = sent;
  expect(again).toEqual(first);
  expect(first!.lines).toEqual([{ product_id: "P1", qty: 1, modifier_ids: [], note: "" }]);
  expect(added!.lines).toEqual([{ product_id: "P2", qty: 2, modifier_ids: [], note: "" }]);
  expect(added!.request_id).not.toBe(first!.request_id);
  expect(await storedOrder(2)).toEqual({
    items: [
      ["P1", 1],
      ["P2", 2],
    ],
    rounds: 2,
    requests: 2,
    tickets: 2,
  });
  expect(localStorage.getItem("dafrel.waiter.draft.2")).toBeNull();
});
