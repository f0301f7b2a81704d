// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { plainObject } from "../../domain/json";
import { openBox } from "../../backend/network/cryptoBox";
import { startServingMain, signInOnTill } from "../../backend/testing/linkedTills";
import {
  type BridgedBackend,
  bridgedFreshBackend,
  bridgedShop,
  find,
  waitFor,
} from "../testing/desktopBackend";
import { useSalesScreen } from "../testing/salesScreen";
import { buttonByText, click } from "../ui/testing/renderInDom";

const salesScreen = useSalesScreen();

async function restaurant(tableCount: number): Promise<BridgedBackend> {
  const test = await bridgedShop({
    business_type: "restaurant",
    shop_name: "مطعم الياسمين",
    table_count: tableCount,
  });
  await test.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
  await test.call("db", {
    action: "insertProduct",
    payload: { id: "f", code: "f", name: "فلافل", sell: 5000, qty: 0, unit: "قطعة" } as never,
  });
  return test;
}

const openSales = () => salesScreen.open((container) => find(container, ".pos-order", "صالة"));

const toast = (scope: ParentNode) => scope.querySelector(".toast")?.textContent ?? "";
const title = (scope: ParentNode) => scope.querySelector(".pos-cart h2")?.textContent ?? "";
/** The cashier goes on from the search box after each step with the tables. */
const searchHasFocus = (scope: ParentNode) =>
  document.activeElement === scope.querySelector(".pos-search input");

describe("a restaurant's tables on the sales screen", () => {
  it("sends a round to a free table, brings the table back from the strip and pays it with its order number", async () => {
    const test = await restaurant(6);
    const container = await openSales();
    expect(title(container)).toBe("طلب جديد");

    await click(buttonByText(container, "صالة"));
    const free = container.querySelector(".pos-free-tables")!;
    expect([...free.querySelectorAll("button")].map((button) => button.textContent)).toEqual([
      "1",
      "2",
      "3",
      "4",
      "5",
      "6",
    ]);
    const three = buttonByText(free as HTMLElement, "3");
    three.focus();
    await click(three);
    expect(title(container)).toBe("طاولة 3");
    expect(searchHasFocus(container)).toBe(true);

    await click(find(container, ".pos-tile", "فلافل")!);
    await click(find(container, ".pos-tile", "فلافل")!);
    // One line of two falafel: the button counts pieces, as the waiter's phone does.
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (2)"));
    const send = find(container, "button", "أرسل إلى المطبخ (2)")!;
    send.focus();
    await click(send);
    await waitFor(() => toast(container) === "طاولة 3: أُرسل إلى المطبخ");
    expect(container.querySelectorAll(".pos-ln")).toHaveLength(0);
    await waitFor(() => searchHasFocus(container));

    const waiting = await waitFor(() => find(container, ".pos-table", "طاولة 3"));
    expect(waiting.textContent).toContain("10,000 ل.س");
    expect(waiting.textContent).toContain("طلب 1");
    waiting.querySelector<HTMLButtonElement>(".pos-table-pick")!.focus();
    await click(waiting.querySelector(".pos-table-pick")!);
    await waitFor(() => toast(container) === "طاولة 3: راجع الطلب ثم ادفع");
    await waitFor(() => searchHasFocus(container));
    expect(title(container)).toBe("طاولة 3 · طلب 1");
    expect(
      find(container, ".pos-ln", "فلافل")?.querySelector<HTMLInputElement>(".pos-ln-qty input")
        ?.value,
    ).toBe("2");

    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (1)"));
    const pay = find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!;
    pay.focus();
    await click(pay);
    await waitFor(() => toast(container).startsWith("طلب 1 · تم حفظ الفاتورة INV-"));
    await waitFor(() => searchHasFocus(container));

    const [invoice] = await test.query<{ total_minor: number; extra: string }>(
      "SELECT total_minor, extra_json AS extra FROM invoices",
    );
    expect(invoice.total_minor).toBe(1500000);
    expect(JSON.parse(invoice.extra)).toMatchObject({
      order_no: 1,
      order_type: "dine_in",
      table_no: 3,
    });
    const orders = await test.query<{ status: string; rounds: number }>(
      "SELECT status, rounds FROM table_orders",
    );
    expect(orders).toEqual([{ status: "paid", rounds: 2 }]);
    await waitFor(() => container.querySelector(".pos-table") === null);
  });

  it("sells takeaway with the chosen order type remembered on the device", async () => {
    const test = await restaurant(6);
    const container = await openSales();
    await click(buttonByText(container, "سفري"));
    expect(window.localStorage.getItem("dafrel.orderType")).toBe("takeaway");
    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => container.querySelector(".pos-ln"));
    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => toast(container).startsWith("طلب 1 · تم حفظ الفاتورة"));
    const [invoice] = await test.query<{ extra: string }>(
      "SELECT extra_json AS extra FROM invoices",
    );
    expect(JSON.parse(invoice.extra)).toMatchObject({ order_type: "takeaway", order_no: 1 });
  });

  it("sends an owner without a table count to the settings for table numbers", async () => {
    await restaurant(0);
    const container = await openSales();
    await click(buttonByText(container, "صالة"));
    expect(container.querySelector(".pos-free-tables")).toBeNull();
    await click(buttonByText(container, "لطلب برقم طاولة: اكتب عدد الطاولات في الإعدادات"));
    await waitFor(() => container.querySelector(".page-content .settings-page"));
  });

  it("forgets the chosen table when the kind changes to a shop, keeping the lines", async () => {
    await restaurant(6);
    const container = await openSales();
    await click(buttonByText(container, "صالة"));
    await click(buttonByText(container.querySelector(".pos-free-tables") as HTMLElement, "1"));
    await click(find(container, ".pos-tile", "فلافل")!);
    expect(title(container)).toBe("طاولة 1");

    await click(find(container, ".nav-list button", "الإعدادات")!);
    await click(await waitFor(() => container.querySelector<HTMLElement>(".kind-change")));
    await click(await waitFor(() => find(document.body, ".confirm-panel button", "غيّره")));
    await waitFor(() => find(container, ".page-head h2", "إعدادات المحل"));
    await click(find(container, ".nav-list button", "البيع")!);
    await waitFor(() => container.querySelector(".pos-pay"));
    expect(title(container)).toBe("الطلب 1001");
    expect(container.querySelector(".pos-order")).toBeNull();
    expect(find(container, ".pos-ln", "فلافل")).toBeTruthy();
  });
});

describe("a round sent from the sales screen", () => {
  /** Holds the answer of the next round until `release`; `lose` turns it into a lost reply. */
  const LOST_ROUND =
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الطلب، فلا نعرف بعد هل وصل. تظهر النتيجة في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.";

  function holdNextRound(test: BridgedBackend, lose: boolean) {
    let release = () => undefined as void;
    const released = new Promise<void>((resolve) => (release = resolve));
    let held = false;
    test.editAnswers(async (op, payload, result) => {
      const call = payload as { action?: string };
      if (op !== "db" || call.action !== "sendTableOrder" || held) return result;
      held = true;
      await released;
      // The desk stored the round; a linked till that lost the main till's answer says this.
      return lose ? { ok: false, code: "OUTCOME_UNKNOWN", message: LOST_ROUND } : result;
    });
    return () => release();
  }

  const sentRounds = (test: BridgedBackend) =>
    test.sent
      .map(({ payload }) => payload as { action?: string; payload?: unknown })
      .filter((call) => call.action === "sendTableOrder")
      .map((call) => call.payload as { request_id: string; lines: { product_id: string }[] });

  async function tableWithFalafel(test: BridgedBackend) {
    await test.call("db", {
      action: "insertProduct",
      payload: { id: "t", code: "t", name: "شاي", sell: 1000, qty: 0, unit: "قطعة" } as never,
    });
    const container = await openSales();
    await click(buttonByText(container, "صالة"));
    await click(buttonByText(container.querySelector(".pos-free-tables") as HTMLElement, "2"));
    await click(find(container, ".pos-tile", "فلافل")!);
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (1)"));
    return container;
  }

  const storedTable = async (test: BridgedBackend) => {
    const orders = await test.query<{ id: string; status: string; rounds: number; items: string }>(
      "SELECT id, status, rounds, items_json AS items FROM table_orders",
    );
    const [{ requests }] = await test.query<{ requests: number }>(
      "SELECT COUNT(*) AS requests FROM table_order_requests",
    );
    return {
      orders: orders.map((order) => ({
        status: order.status,
        rounds: order.rounds,
        items: (JSON.parse(order.items) as { product_id: string; qty: number }[]).map((item) => [
          item.product_id,
          item.qty,
        ]),
      })),
      requests,
    };
  };

  it("keeps a line added while the round is out, for the next round", async () => {
    const test = await restaurant(6);
    const container = await tableWithFalafel(test);
    const release = holdNextRound(test, false);
    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => sentRounds(test).length === 1);
    await click(find(container, ".pos-tile", "شاي")!);
    release();
    await waitFor(() => toast(container).startsWith("طاولة 2: أُرسل إلى المطبخ"));
    expect(toast(container)).toBe(
      "طاولة 2: أُرسل إلى المطبخ. وما أضفته أثناء الإرسال لم يُرسل بعد",
    );
    expect([...container.querySelectorAll(".pos-ln")].map((line) => line.textContent)).toEqual([
      expect.stringContaining("فلافل"),
      expect.stringContaining("شاي"),
    ]);

    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => toast(container) === "طاولة 2: أُرسل إلى المطبخ");
    expect(sentRounds(test).map((round) => round.lines.map((line) => line.product_id))).toEqual([
      ["f"],
      ["t"],
    ]);
    expect(await storedTable(test)).toEqual({
      orders: [
        {
          status: "open",
          rounds: 2,
          items: [
            ["f", 1],
            ["t", 1],
          ],
        },
      ],
      requests: 2,
    });
  });

  it("after a lost answer pays with the held round sent again under its id and the added line once", async () => {
    const test = await restaurant(6);
    const container = await tableWithFalafel(test);
    const release = holdNextRound(test, true);
    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => sentRounds(test).length === 1);
    await click(find(container, ".pos-tile", "شاي")!);
    release();
    await waitFor(() => toast(container) === LOST_ROUND);
    // The round that may have arrived goes again as it was; the tea is still to send.
    await waitFor(() => find(container, "button", "أرسل إلى المطبخ (2)"));

    await click(find(container.querySelector(".pos-pay")!, "button", "دفع نقدي")!);
    await waitFor(() => toast(container).startsWith("طلب 1 · تم حفظ الفاتورة INV-"));
    const [first, again, added] = sentRounds(test);
    expect(again).toEqual(first);
    expect(added!.request_id).not.toBe(first!.request_id);
    expect(added!.lines.map((line) => line.product_id)).toEqual(["t"]);
    expect(await storedTable(test)).toEqual({
      orders: [
        {
          status: "paid",
          rounds: 2,
          items: [
            ["f", 1],
            ["t", 1],
          ],
        },
      ],
      requests: 2,
    });
    const [invoice] = await test.query<{ total_minor: number }>("SELECT total_minor FROM invoices");
    expect(invoice.total_minor).toBe(600000);
  });
});

describe("a round sent from a linked till", () => {
  it("goes under a new id at the cashier's press once the main till said the held round never came", async () => {
    const main = await startServingMain({
      business_type: "restaurant",
      shop_name: "مطعم الياسمين",
    });
    await main.call("db", {
      action: "upsertShop",
      payload: { table_count: 6, kitchen_screen: true },
    });
    await main.call("db", {
      action: "insertProduct",
      payload: { id: "f", code: "f", name: "فلافل", sell: 5000, qty: 0, unit: "قطعة" } as never,
    });
    // The first round from the till stops on the way: the main till never sees it whole.
    let stopped = false;
    main.fault = async (request) => {
      if (request.path !== "/lan/api/cashier" || stopped) return null;
      const [device] = await main.query<{ secret: string }>(
        "SELECT secret FROM lan_devices WHERE id = ?",
        [request.token],
      );
      const message = plainObject(
        await openBox(device!.secret, String(plainObject(JSON.parse(request.body)).box)),
      );
      if (message.action !== "sendTableOrder") return null;
      stopped = true;
      return { ok: true, data: { status: 504, json: { code: "TIMEOUT", message: "" } } };
    };
    const till = await bridgedFreshBackend();
    till.clock.now = main.clock.now;
    await till.call("link.join", {
      address: main.address,
      code: await main.pairingCode(),
      name: "كاشير 2",
    });
    await signInOnTill(till, main.ownerId);

    const container = await openSales();
    await click(buttonByText(container, "صالة"));
    await click(buttonByText(container.querySelector(".pos-free-tables") as HTMLElement, "2"));
    await click(find(container, ".pos-tile", "فلافل")!);
    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => toast(container).startsWith("انقطع الاتصال بالجهاز الرئيسي"));
    await till.call("link.sync", {});
    const [word] = (await till.call("link.status", {}))!.outcomes;
    expect(word!.result).toEqual({ done: false });

    await click(find(container, "button", "أرسل إلى المطبخ (1)")!);
    await waitFor(() => toast(container) === "طاولة 2: أُرسل إلى المطبخ");
    const rounds = await main.query<{ request_id: string }>(
      "SELECT request_id FROM table_order_requests",
    );
    expect(rounds).toHaveLength(1);
    expect(rounds[0]!.request_id).not.toBe(word!.request_id);
    const orders = await main.query<{ items: string }>(
      "SELECT items_json AS items FROM table_orders",
    );
    expect(
      orders.map((order) =>
        (JSON.parse(order.items) as { product_id: string; qty: number }[]).map((item) => [
          item.product_id,
          item.qty,
        ]),
      ),
    ).toEqual([[["f", 1]]]);
  });
});
