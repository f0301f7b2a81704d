// A waiter's phone sends a round again under its request id while the cash desk's page is slow
// with other work: the host's server gets the answer at once, never the page's time-out. The
// page here is slow for every request that reaches the router, as a page busy with a long job is.
import { describe, expect, it } from "vitest";
import { insertStockedProduct } from "../test/postingFixture";
import { mainRows, startServingMain, type ServingMain } from "../backend/testing/linkedTills";

async function deskWithPhone() {
  const main = await startServingMain({ business_type: "restaurant" });
  await main.call("db", { action: "upsertShop", payload: { table_count: 6 } });
  await insertStockedProduct(mainRows(main), {
    id: "P-HUMM",
    name: "حمص",
    price_minor: 3000,
    qty_milli: 100_000,
  });
  const code = (await main.call("lan.pairStart", { role: "waiter" })).code;
  const base = `http://127.0.0.1:${main.port}`;
  const paired = await fetch(`${base}/lan/api/pair`, {
    method: "POST",
    body: JSON.stringify({ code, name: "جوال رامي" }),
  });
  const { token } = (await paired.json()) as { token: string };
  const send = async (requestId: string) => {
    const answer = await fetch(`${base}/lan/api/table/send`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify({
        table_no: 3,
        request_id: requestId,
        lines: [{ product_id: "P-HUMM", qty: 2, modifier_ids: [], note: "" }],
      }),
    });
    return { status: answer.status, json: (await answer.json()) as Record<string, unknown> };
  };
  return { main, send, token, slow: slowPage(main) };
}

/** From `start` on, every request waits before the router until `end`; `reached` counts them. */
function slowPage(main: ServingMain) {
  let waiting: Promise<void> | null = null;
  let end = () => undefined as void;
  const state = { reached: 0 };
  const hearers: (() => void)[] = [];
  main.fault = async () => {
    state.reached += 1;
    hearers.splice(0).forEach((heard) => heard());
    await waiting;
    return null;
  };
  return {
    state,
    /** Resolves once `count` requests have reached the page. */
    async reached(count: number) {
      while (state.reached < count) await new Promise<void>((heard) => hearers.push(heard));
    },
    start() {
      waiting = new Promise<void>((resolve) => (end = resolve));
    },
    end() {
      waiting = null;
      end();
    },
  };
}

const roundsAtDesk = (main: ServingMain) =>
  main.query<{ request_id: string; round: number }>(
    "SELECT request_id, round FROM table_order_requests",
  );

describe("a round sent again while the desk's page is slow", () => {
  it("is answered at once as still being worked on while the first is out, then once as stored", async () => {
    const { main, send, slow } = await deskWithPhone();
    const id = "a1b2c3d4e5f6a1b2c3d4e5f6";
    slow.start();
    const first = send(id);
    await slow.reached(1);
    expect(await send(id)).toEqual({
      status: 409,
      json: {
        code: "STILL_WORKING",
        message: "كمبيوتر الكاشير ما زال يسجّل هذا الطلب نفسه. أعد الإرسال بعد لحظة",
      },
    });
    expect(slow.state.reached).toBe(1);
    slow.end();
    expect(await first).toMatchObject({ status: 200, json: { duplicate: false, round: 1 } });
    expect(await roundsAtDesk(main)).toEqual([{ request_id: id, round: 1 }]);
  });

  it("is answered at once as the duplicate of the round the desk stored", async () => {
    const { main, send, token, slow } = await deskWithPhone();
    const id = "0f0e0d0c0b0a090807060504";
    const first = await send(id);
    expect(first).toMatchObject({ status: 200, json: { duplicate: false, round: 1 } });
    slow.start();
    const busy = fetch(`http://127.0.0.1:${main.port}/lan/api/tables`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    await slow.reached(2);
    expect(await send(id)).toEqual({
      status: 200,
      json: { ...first.json, duplicate: true },
    });
    slow.end();
    await busy;
    expect(await roundsAtDesk(main)).toEqual([{ request_id: id, round: 1 }]);
  });
});
