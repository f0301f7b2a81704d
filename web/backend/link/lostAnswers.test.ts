// A change a linked till asks of the main till while the link fails: a table's payment and an
// amendment whose answer is cut after the main till did the work, a payment cut before the main
// till saw it whole, one whose last bytes are held up on the network until after the main till
// said it was never made, one refused at the door, one delivered twice, and one out while the till
// is killed. The cashier is told the outcome is not known yet and where it will show, the next
// round of the link finds it on the main till by the request's id, and what the cashier was told
// is never contradicted afterwards.
import { afterEach, describe, expect, it, onTestFinished } from "vitest";
import type { LanRequestEvent } from "../../boot/lanBridge";
import { plainObject } from "../../domain/json";
import { insertStockedProduct, salePayload, type CartLineInput } from "../../test/postingFixture";
import { openBox, sealBox } from "../network/cryptoBox";
import { OWNER_PIN, startTestBackend, type TestBackend } from "../testing/backendHarness";
import { startCuttingRelay, type RelayCut } from "../testing/cuttingRelay";
import {
  joinTill,
  mainRows,
  restartTill,
  signInOnTill,
  startServingMain,
  type LanFault,
  type ServingMain,
} from "../testing/linkedTills";
import { TIMEOUTS } from "./linkClient";
import type { AwaitedOutcome, LinkStatus } from "./linkStatus";
import { eventually } from "../../test/eventually";

const CASHIER_PIN = "5678";
const falafel: CartLineInput = { product_id: "P-FALA", name: "فلافل", qty: 2, price: 40 };
const UNKNOWN_PAYMENT =
  "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الدفع، فلا نعرف بعد هل حُفظ. لا تبعه من جديد: تظهر النتيجة ومعها الإيصال في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.";
const NOT_SENT = {
  ok: false,
  code: "OFFLINE",
  message: "هذا يحتاج الاتصال بالجهاز الرئيسي. البيع يعمل دونه.",
};

const saved = { ...TIMEOUTS };
afterEach(() => Object.assign(TIMEOUTS, saved));

async function linkedThroughRelay(options: { lateMs?: number } = {}) {
  const main = await startServingMain({ business_type: "restaurant" });
  const handle = mainRows(main);
  await insertStockedProduct(handle, {
    id: "P-FALA",
    name: "فلافل",
    price_minor: 4000,
    qty_milli: 100_000,
  });
  await main.call("db", { action: "upsertShop", payload: { table_count: 6 } });
  const cashier = await main.call("auth.addCashier", { name: "رنا", pin: CASHIER_PIN });
  // The next connection gets the armed cut; every other one goes through.
  let armed: RelayCut = "none";
  const relay = await startCuttingRelay(
    "127.0.0.3",
    main.port,
    () => {
      const cut = armed;
      armed = "none";
      return cut;
    },
    options,
  );
  onTestFinished(() => relay.close());
  const till = await startTestBackend();
  till.clock.now = main.clock.now;
  await till.call("link.join", {
    address: relay.address,
    code: await main.pairingCode(),
    name: "كاشير 2",
  });
  await signInOnTill(till, cashier.id, CASHIER_PIN);
  return { main, till, relay, cashierId: cashier.id, cut: (next: RelayCut) => (armed = next) };
}
type Linked = Awaited<ReturnType<typeof linkedThroughRelay>>;

const outcomes = async (till: TestBackend) =>
  ((await till.call("link.status", {})) as LinkStatus).outcomes;

/** A table with a waiter's round on the main till, as the till's sales screen reads it. */
async function openTable(main: TestBackend, till: TestBackend, tableNo: number) {
  await main.call("db", {
    action: "sendTableOrder",
    payload: {
      table_no: tableNo,
      lines: [{ product_id: "P-FALA", qty: 2 }],
      request_id: `round-${tableNo}-0001`,
    },
  });
  const orders = (await till.call("db", { action: "getTableOrders", payload: {} })) as {
    id: string;
    table_no: number;
    version: number;
  }[];
  return orders.find((order) => order.table_no === tableNo)!;
}

// As the sales screen pays a table: the order's id and the version it read.
const payTable = (till: TestBackend, id: string, order: { id: string; version: number }) =>
  till.invoke("db", {
    action: "completeSaleFast",
    payload: salePayload(
      id,
      [falafel],
      { total: 80 },
      { table_order: { id: order.id, version: order.version } },
    ),
  });

/** An invoice of three falafel on the main till, and the id of its line. */
async function soldOnMain(main: TestBackend, id: string) {
  await main.call("db", {
    action: "completeSaleFast",
    payload: salePayload(id, [{ ...falafel, qty: 3 }], { total: 120 }),
  });
  const [line] = await main.query<{ id: string }>(
    "SELECT id FROM invoice_lines WHERE invoice_id = ?",
    [id],
  );
  return line!.id;
}

// As the invoice screen sends an amendment: one falafel left of three.
const amendToOne = (till: TestBackend, invoiceId: string, lineId: string) =>
  till.invoke("db", {
    action: "amendInvoice",
    payload: { id: invoiceId, items: [{ ...falafel, id: lineId, qty: 1 }] },
  });

const amendmentsOf = (main: TestBackend, invoiceId: string) =>
  main.query("SELECT id FROM audit_log WHERE action = 'amend' AND entity_id = ?", [invoiceId]);

describe("a linked till's change whose answer is lost", () => {
  it("says a table's payment cut after the main till stored it is not known yet, then finds it stored, with its receipt", async () => {
    const { main, till, cut, cashierId } = await linkedThroughRelay();
    const order = await openTable(main, till, 4);

    cut("before-answer");
    expect(await payTable(till, "INV-LOST-1", order)).toEqual({
      ok: false,
      code: "OUTCOME_UNKNOWN",
      message: UNKNOWN_PAYMENT,
    });
    expect(await main.query("SELECT id FROM invoices")).toEqual([{ id: "INV-LOST-1" }]);
    expect(await outcomes(till)).toEqual<AwaitedOutcome[]>([
      {
        request_id: "INV-LOST-1",
        action: "completeSaleFast",
        at: expect.any(Number),
        user_id: cashierId,
        table_order_id: order.id,
      },
    ]);
    await till.call("link.sync", {});
    const [found] = await outcomes(till);
    expect(found!.result).toMatchObject({
      done: true,
      data: { ok: true, duplicate: true, invoice: { id: "INV-LOST-1", total: 80, table_no: 4 } },
    });
    // Paying again is refused by the main till: the table is paid once.
    expect(await payTable(till, "INV-AGAIN", order)).toMatchObject({ code: "TABLE_CLOSED" });
    await till.call("link.dismissOutcome", { request_id: "INV-LOST-1" });
    expect(await outcomes(till)).toEqual([]);
  });

  it("finds that a payment cut before the main till read it was never made", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    const order = await openTable(main, till, 2);

    cut("mid-request");
    expect(await payTable(till, "INV-CUT-1", order)).toMatchObject({ code: "OUTCOME_UNKNOWN" });
    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toEqual({
      done: false,
      held: { table: { status: "open" } },
    });
    expect(await main.query("SELECT status FROM table_orders")).toEqual([{ status: "open" }]);
    // Once the main till has said, paying again pays the table.
    expect(await payTable(till, "INV-CUT-2", order)).toMatchObject({ ok: true });
  });

  it("finds an amendment stored under the lost answer, with what goes back to the customer", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    const lineId = await soldOnMain(main, "INV-AMEND");

    cut("before-answer");
    expect(await amendToOne(till, "INV-AMEND", lineId)).toMatchObject({
      ok: false,
      code: "OUTCOME_UNKNOWN",
    });
    const [waiting] = await outcomes(till);
    expect(waiting).toMatchObject({ action: "amendInvoice", invoice_id: "INV-AMEND" });
    expect(waiting!.result).toBeUndefined();

    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toMatchObject({
      done: true,
      data: { original_id: "INV-AMEND", difference: -80, invoice: { total: 40 } },
    });
    // The same amendment asked again finds the invoice already amended.
    expect(await amendToOne(till, "INV-AMEND", lineId)).toMatchObject({ code: "VOID" });
  });

  it("still says 'not sent' for a change asked while the link is known to be down", async () => {
    const { main, till } = await linkedThroughRelay();
    const order = await openTable(main, till, 5);
    await main.stopServing();
    await till.backend.linkTick();
    expect(await payTable(till, "INV-OFF", order)).toEqual(NOT_SENT);
    expect(await outcomes(till)).toEqual([]);
  });

  it("says 'not sent' for a connection the main till's address refused while the link was up", async () => {
    const { main, till, relay } = await linkedThroughRelay();
    const order = await openTable(main, till, 5);
    expect(((await till.call("link.status", {})) as LinkStatus).online).toBe(true);
    // Nothing listens at the address any more: the connection is refused before anything goes.
    await relay.close();
    expect(await payTable(till, "INV-REFUSED", order)).toEqual(NOT_SENT);
    expect(await outcomes(till)).toEqual([]);
    expect(await main.query("SELECT status FROM table_orders")).toEqual([{ status: "open" }]);
  });
});

describe("a request whose last bytes reach the main till after it said 'never made'", () => {
  // The till gives up on its request while the relay still holds the last bytes; the main till
  // reads on, waiting for them, and gets them once it has told the till the request never came.
  async function trickledAndGivenUp(linked: Linked, send: () => Promise<unknown>) {
    TIMEOUTS.remote = 1_500;
    linked.cut("trickle");
    expect(await send()).toMatchObject({ ok: false, code: "OUTCOME_UNKNOWN" });
    expect(linked.relay.held).toBe(1);
    await linked.till.call("link.sync", {});
    expect((await outcomes(linked.till))[0]!.result).toMatchObject({ done: false });
    await linked.relay.release();
  }

  it("is refused for a table's payment: the table stays open, to be paid again", async () => {
    const linked = await linkedThroughRelay();
    const { main, till } = linked;
    const order = await openTable(main, till, 4);
    await trickledAndGivenUp(linked, () => payTable(till, "INV-TRICKLE", order));
    expect(await main.query("SELECT id FROM invoices")).toEqual([]);
    expect(await main.query("SELECT status FROM table_orders")).toEqual([{ status: "open" }]);
    // The word stands, and the cashier's payment again goes through.
    expect((await outcomes(till))[0]!.result).toEqual({
      done: false,
      held: { table: { status: "open" } },
    });
    expect(await payTable(till, "INV-TRICKLE-2", order)).toMatchObject({ ok: true });
  });

  it("is refused for an amendment: no refund is booked behind the cashier's back", async () => {
    const linked = await linkedThroughRelay();
    const { main, till } = linked;
    const lineId = await soldOnMain(main, "INV-SLOW");
    await trickledAndGivenUp(linked, () => amendToOne(till, "INV-SLOW", lineId));
    expect(await amendmentsOf(main, "INV-SLOW")).toEqual([]);
    expect(await main.query("SELECT status, total_minor FROM invoices")).toEqual([
      { status: "posted", total_minor: 12000 },
    ]);
    expect((await outcomes(till))[0]!.result).toEqual({
      done: false,
      held: { invoice: { status: "paid", number: 1001 } },
    });
  });
});

/** A main till of a version that does not know the outcome question; the rest it answers. */
function olderMain(main: ServingMain): LanFault {
  return async (request: LanRequestEvent) => {
    if (request.path !== "/lan/api/cashier") return null;
    const [device] = await main.query<{ secret: string }>(
      "SELECT secret FROM lan_devices WHERE id = ?",
      [request.token],
    );
    const box = String(plainObject(JSON.parse(request.body)).box);
    const message = plainObject(await openBox(device!.secret, box));
    if (message.op !== "outcome") return null;
    const answer = {
      error: { code: "UNKNOWN_OP", message: "عملية غير معروفة" },
      nonce: message.nonce,
    };
    return {
      ok: true,
      data: { status: 200, json: { box: await sealBox(device!.secret, answer), changed: false } },
    };
  };
}

describe("what a linked till's cashier was told of a lost answer", () => {
  it("stays across a re-link to the same shop, and the main till still answers it", async () => {
    const { main, till, relay, cut } = await linkedThroughRelay();
    const order = await openTable(main, till, 3);
    cut("before-answer");
    expect(await payTable(till, "INV-RELINK", order)).toMatchObject({ code: "OUTCOME_UNKNOWN" });

    await signInOnTill(till, main.ownerId, OWNER_PIN);
    await till.call("link.join", {
      address: relay.address,
      code: await main.pairingCode(),
      name: "كاشير 2",
    });
    expect(await outcomes(till)).toMatchObject([{ request_id: "INV-RELINK" }]);
    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toMatchObject({
      done: true,
      data: { invoice: { id: "INV-RELINK", total: 80 } },
    });
  });

  it("is not forgotten with the link unless the owner says so after a warning", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    const order = await openTable(main, till, 3);
    cut("before-answer");
    expect(await payTable(till, "INV-FORGET", order)).toMatchObject({ code: "OUTCOME_UNKNOWN" });

    await signInOnTill(till, main.ownerId, OWNER_PIN);
    expect(await till.invoke("link.forget", { force: false })).toEqual({
      ok: false,
      code: "OUTCOMES_WAITING",
      message:
        "في شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (عملية واحدة)، وفك الربط يمحوه. اقرأه في شاشة البيع، أو أعد المحاولة لفك الربط رغم ذلك",
    });
    expect(await outcomes(till)).toHaveLength(1);
    expect(await till.call("link.forget", { force: true })).toMatchObject({ forgotten: true });
    expect(await till.call("link.status", {})).toBeNull();
  });

  it("says a main till too old to know the question cannot tell, and lets the line be put away", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    const order = await openTable(main, till, 6);
    cut("before-answer");
    expect(await payTable(till, "INV-OLDER", order)).toMatchObject({ code: "OUTCOME_UNKNOWN" });

    main.fault = olderMain(main);
    await till.call("link.sync", {});
    const status = (await till.call("link.status", {})) as LinkStatus;
    expect(status.online).toBe(true);
    expect(status.outcomes[0]!.result).toEqual({ done: false, cannot_tell: true });
    await till.call("link.dismissOutcome", { request_id: "INV-OLDER" });
    expect(await outcomes(till)).toEqual([]);
  });

  it("finds an amendment delivered twice stored once, from what the first copy stored", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    const lineId = await soldOnMain(main, "INV-TWICE");
    cut("copy-first");
    // The till's own copy comes second and is refused as seen: its answer went to the first.
    expect(await amendToOne(till, "INV-TWICE", lineId)).toMatchObject({
      ok: false,
      code: "OUTCOME_UNKNOWN",
    });
    expect(await amendmentsOf(main, "INV-TWICE")).toHaveLength(1);
    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toMatchObject({
      done: true,
      data: { original_id: "INV-TWICE", difference: -80, invoice: { total: 40 } },
    });
  });

  it("words a payment that never came by what the main till holds: the table paid by another till", async () => {
    const { main, till, cut, cashierId } = await linkedThroughRelay();
    const order = await openTable(main, till, 4);
    cut("mid-request");
    expect(await payTable(till, "INV-TILL-A", order)).toMatchObject({ code: "OUTCOME_UNKNOWN" });

    const other = await joinTill(main, "كاشير 3");
    await signInOnTill(other, cashierId, CASHIER_PIN);
    expect(await payTable(other, "INV-TILL-B", order)).toMatchObject({ ok: true });

    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toEqual({
      done: false,
      held: {
        table: { status: "paid", invoice: { id: "INV-TILL-B", number: 1001, total: 80 } },
      },
    });
    expect(await payTable(till, "INV-TILL-A2", order)).toMatchObject({ code: "TABLE_CLOSED" });
  });

  it("asks after a payment that was out when the till was killed, once it starts again", async () => {
    const { main, till, cut, cashierId } = await linkedThroughRelay({ lateMs: 60_000 });
    const order = await openTable(main, till, 4);
    cut("late-answer");
    void payTable(till, "INV-KILLED", order);
    await eventually(
      async () =>
        expect(await main.query("SELECT id FROM invoices")).toEqual([{ id: "INV-KILLED" }]),
      { timeout: 10_000 },
    );
    await till.driver.kill();

    const restarted = await restartTill(till, cashierId, CASHIER_PIN);
    expect(await outcomes(restarted)).toMatchObject([
      { request_id: "INV-KILLED", action: "completeSaleFast" },
    ]);
    await restarted.call("link.sync", {});
    expect((await outcomes(restarted))[0]!.result).toMatchObject({
      done: true,
      data: { invoice: { id: "INV-KILLED", total: 80 } },
    });
  });
});
