// Boxes a linked till sent, copied off the shop network and sent to the main till again: each kind
// is refused with its own code and runs nothing; a copy kept past the window is refused for its
// time, while the till whose clock is that far off is set right and carries on; a till of an older
// version, whose boxes carry no time, is refused with words saying to update.
import { describe, expect, it } from "vitest";
import type { LanRequestEvent } from "../../boot/lanBridge";
import { plainObject } from "../../domain/json";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { openBox, sealBox } from "../network/cryptoBox";
import { BOX_WINDOW_MS } from "../network/seenBoxes";
import {
  joinTill,
  mainRows,
  signInOnTill,
  startServingMain,
  type ServingMain,
} from "../testing/linkedTills";
import type { LinkStatus } from "./linkStatus";

const secretOf = async (main: ServingMain, deviceId: string) =>
  (
    await main.query<{ secret: string }>("SELECT secret FROM lan_devices WHERE id = ?", [deviceId])
  )[0]!.secret;

const opened = async (main: ServingMain, request: LanRequestEvent) =>
  plainObject(
    await openBox(
      await secretOf(main, request.token),
      String(plainObject(JSON.parse(request.body)).box),
    ),
  );

const replay = async (main: ServingMain, request: LanRequestEvent) => {
  const result = await main.invoke("lan.request", request);
  if (!result.ok) throw new Error(result.message);
  return result.data as { status: number; json: Record<string, unknown> };
};

const sale = (id: string) =>
  salePayload(id, [{ product_id: "P-FALA", name: "فلافل", qty: 1, price: 40 }], { total: 40 });

/** A main till and a till linked to it; every box the till sends is kept, the first of each kind. */
async function linkedAndCopied() {
  const main = await startServingMain({ business_type: "restaurant" });
  await main.call("db", { action: "upsertShop", payload: { table_count: 6 } });
  await insertStockedProduct(mainRows(main), {
    id: "P-FALA",
    name: "فلافل",
    price_minor: 4000,
    qty_milli: 100_000,
  });
  const copies = new Map<string, LanRequestEvent>();
  let loseAnswerOf = "";
  main.fault = async (request) => {
    if (request.path !== "/lan/api/cashier") return null;
    const message = await opened(main, request);
    if (message.op === "db" && message.action === loseAnswerOf) {
      loseAnswerOf = "";
      return { ok: true, data: { status: 504, json: { code: "TIMEOUT", message: "" } } };
    }
    const kind = String(message.op);
    if (!copies.has(kind)) copies.set(kind, { ...request });
    return null;
  };
  const till = await joinTill(main);
  await signInOnTill(till, main.ownerId);
  return {
    main,
    till,
    copies,
    loseAnswerOf: (action: string) => (loseAnswerOf = action),
  };
}

const orderNumbersOnMain = async (main: ServingMain) =>
  (
    await main.query<{ extra: string }>("SELECT extra_json AS extra FROM invoices ORDER BY number")
  ).map((row) => (JSON.parse(row.extra) as { order_no?: number }).order_no);

describe("a box of a linked till sent again", () => {
  it("is refused with its own code for every kind the till sends, and runs nothing", async () => {
    const { main, till, copies, loseAnswerOf } = await linkedAndCopied();
    // A sale gets its order number from the main till and is pushed; a read runs there; a new
    // client's answer is lost, so the next round asks what became of it.
    expect(
      await till.invoke("db", { action: "completeSaleFast", payload: sale("INV-R1") }),
    ).toMatchObject({ ok: true });
    await till.call("link.sync", {});
    expect(await till.invoke("db", { action: "getClients", payload: {} })).toMatchObject({
      ok: true,
    });
    loseAnswerOf("insertClient");
    expect(
      await till.invoke("db", {
        action: "insertClient",
        payload: { id: "CL-R1", name: "سامي", phone: "0933000111" },
      }),
    ).toMatchObject({ code: "OUTCOME_UNKNOWN" });
    await till.call("link.sync", {});
    expect([...copies.keys()].sort()).toEqual([
      "db",
      "held",
      "order_no",
      "outcome",
      "ping",
      "pull",
      "push",
    ]);

    const audit = await main.query("SELECT id FROM audit_log");
    for (const [kind, copy] of copies) {
      expect(await replay(main, copy), kind).toEqual({
        status: 409,
        json: {
          code: "REPLAYED",
          message: "وصلت هذه الرسالة إلى الجهاز الرئيسي من قبل، فلم تُنفَّذ مرة ثانية",
        },
      });
    }
    // No order number was spent by the copy, and nothing was written.
    expect(await main.query("SELECT id FROM audit_log")).toEqual(audit);
    expect(
      await till.invoke("db", { action: "completeSaleFast", payload: sale("INV-R2") }),
    ).toMatchObject({ ok: true });
    await till.call("link.sync", {});
    expect(await orderNumbersOnMain(main)).toEqual([1, 2]);
    expect(((await till.call("link.status", {})) as LinkStatus).online).toBe(true);
  });

  it("is refused for its time once kept past the window, while the till's own clock is set right", async () => {
    const { main, till, copies } = await linkedAndCopied();
    const ping = copies.get("ping")!;
    main.clock.now += BOX_WINDOW_MS + 1_000;
    const answer = await replay(main, ping);
    expect(answer.status).toBe(200);
    const box = plainObject(
      await openBox(await secretOf(main, ping.token), String(answer.json.box)),
    );
    expect(box).toEqual({
      error: { code: "STALE", message: "وقت هذه الرسالة بعيد عن ساعة الجهاز الرئيسي، فلم تُنفَّذ" },
      now: main.clock.now,
      nonce: (await opened(main, ping)).nonce,
    });

    // The till's clock is behind the main till's by the same span: its next boxes go through.
    expect(
      await till.invoke("db", { action: "completeSaleFast", payload: sale("INV-S1") }),
    ).toMatchObject({ ok: true });
    await till.call("link.sync", {});
    const status = (await till.call("link.status", {})) as LinkStatus;
    expect({ online: status.online, pending: status.pending }).toEqual({
      online: true,
      pending: 0,
    });
    expect(await main.query("SELECT id FROM invoices")).toEqual([{ id: "INV-S1" }]);
  });

  it.each([
    ["without a time", { nonce: "n-old-1" }],
    ["without an id", { sent_at: 0 }],
  ])(
    "from a till of an older version, %s, is refused with words saying to update",
    async (_name, marks) => {
      const { main, copies } = await linkedAndCopied();
      const ping = copies.get("ping")!;
      const secret = await secretOf(main, ping.token);
      const message = { op: "ping", queued: 0, version: "1", protocol: 1, ...marks };
      if ("sent_at" in message) message.sent_at = main.clock.now;
      const body = JSON.stringify({ box: await sealBox(secret, message) });
      expect(await replay(main, { ...ping, body })).toEqual({
        status: 400,
        json: { code: "VERSION", message: "حدّث Dafrel على الجهازين إلى الإصدار نفسه" },
      });
    },
  );
});
