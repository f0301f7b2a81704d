// A change a linked till asks of the main till while the link fails: a table's payment and an
// amendment whose answer is cut after the main till did the work, and a payment cut before the
// main till saw it whole. The cashier is told the outcome is not known yet and where it will show,
// and the next round of the link finds it on the main till by the request's id.
import { describe, expect, it, onTestFinished } from "vitest";
import { insertStockedProduct, salePayload, type CartLineInput } from "../../test/postingFixture";
import type { TestBackend } from "../testing/backendHarness";
import { startCuttingRelay, type RelayCut } from "../testing/cuttingRelay";
import { mainRows, signInOnTill, startServingMain } from "../testing/linkedTills";
import { startTestBackend } from "../testing/backendHarness";
import type { AwaitedOutcome, LinkStatus } from "./linkStatus";

const CASHIER_PIN = "5678";
const falafel: CartLineInput = { product_id: "P-FALA", name: "فلافل", qty: 2, price: 40 };
const UNKNOWN_PAYMENT =
  "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الدفع، فلا نعرف بعد هل حُفظ. لا تبعه من جديد: تظهر النتيجة ومعها الإيصال في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.";

async function linkedThroughRelay() {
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
  const relay = await startCuttingRelay("127.0.0.3", main.port, () => {
    const cut = armed;
    armed = "none";
    return cut;
  });
  onTestFinished(() => relay.close());
  const till = await startTestBackend();
  till.clock.now = main.clock.now;
  await till.call("link.join", {
    address: relay.address,
    code: await main.pairingCode(),
    name: "كاشير 2",
  });
  await signInOnTill(till, cashier.id, CASHIER_PIN);
  return { main, till, cut: (next: RelayCut) => (armed = next) };
}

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

describe("a linked till's change whose answer is lost", () => {
  it("says a table's payment cut after the main till stored it is not known yet, then finds it stored, with its receipt", async () => {
    const { main, till, cut } = await linkedThroughRelay();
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
    expect((await outcomes(till))[0]!.result).toEqual({ done: false });
    expect(await main.query("SELECT status FROM table_orders")).toEqual([{ status: "open" }]);
    // Once the main till has said, paying again pays the table.
    expect(await payTable(till, "INV-CUT-2", order)).toMatchObject({ ok: true });
  });

  it("finds an amendment stored under the lost answer, with what goes back to the customer", async () => {
    const { main, till, cut } = await linkedThroughRelay();
    await main.call("db", {
      action: "completeSaleFast",
      payload: salePayload("INV-AMEND", [{ ...falafel, qty: 3 }], { total: 120 }),
    });
    const [line] = await main.query<{ id: string }>(
      "SELECT id FROM invoice_lines WHERE invoice_id = 'INV-AMEND'",
    );

    cut("before-answer");
    expect(
      await till.invoke("db", {
        action: "amendInvoice",
        payload: { id: "INV-AMEND", items: [{ ...falafel, id: line!.id, qty: 1 }] },
      }),
    ).toMatchObject({ ok: false, code: "OUTCOME_UNKNOWN" });
    const [waiting] = await outcomes(till);
    expect(waiting).toMatchObject({ action: "amendInvoice", invoice_id: "INV-AMEND" });
    expect(waiting!.result).toBeUndefined();

    await till.call("link.sync", {});
    expect((await outcomes(till))[0]!.result).toMatchObject({
      done: true,
      data: { original_id: "INV-AMEND", difference: -80, invoice: { total: 40 } },
    });
    // The same amendment asked again finds the invoice already amended.
    expect(
      await till.invoke("db", {
        action: "amendInvoice",
        payload: { id: "INV-AMEND", items: [{ ...falafel, id: line!.id, qty: 1 }] },
      }),
    ).toMatchObject({ code: "VOID" });
  });

  it("still says 'not sent' for a change asked while the link is known to be down", async () => {
    const { main, till } = await linkedThroughRelay();
    const order = await openTable(main, till, 5);
    await main.stopServing();
    await till.backend.linkTick();
    expect(await payTable(till, "INV-OFF", order)).toEqual({
      ok: false,
      code: "OFFLINE",
      message: "هذا يحتاج الاتصال بالجهاز الرئيسي. البيع يعمل دونه.",
    });
    expect(await outcomes(till)).toEqual([]);
  });
});
