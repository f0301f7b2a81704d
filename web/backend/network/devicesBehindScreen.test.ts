// The cashier's press on the main window goes before the phones' requests already waiting, and
// the phones still get their turns while the cashier keeps pressing.
import { beforeAll, describe, expect, it } from "vitest";
import { salePayload } from "../../test/postingFixture";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";

const PHONES = 8;
const SALES = 5;

let shop: TestBackend;
let token = "";

beforeAll(async () => {
  shop = await startSetUpBackend(
    { business_type: "restaurant", table_count: PHONES },
    { forWholeFile: true },
  );
  await shop.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  await shop.query(
    "INSERT INTO products (id, name, price_minor, created_at) VALUES ('A', 'شاورما', 10000, '2026-01-01T00:00:00.000Z')",
  );
  const { code } = await shop.call("lan.pairStart", { role: "waiter" });
  const paired = await shop.call("lan.request", {
    method: "POST",
    path: "/lan/api/pair",
    body: JSON.stringify({ code }),
  });
  token = (paired as { json: { token: string } }).json.token;
});

describe("the cashier's sale while the phones keep the main queue full", () => {
  it("is answered behind at most the phone request under way, and the phones are answered between the sales", async () => {
    const events: string[] = [];
    const statuses = new Set<unknown>();
    let phoneAnswers = 0;
    let phonesUnderWay!: () => void;
    const underWay = new Promise<void>((resolve) => (phonesUnderWay = resolve));
    let stop = false;
    let sent = 0;

    // Half the phones poll the tables, half send rounds; each asks again as soon as it is answered.
    const phone = async (n: number) => {
      while (!stop) {
        const request =
          n % 2 === 0
            ? { method: "GET", path: "/lan/api/tables", query: "", body: "" }
            : {
                method: "POST",
                path: "/lan/api/table/send",
                query: "",
                body: JSON.stringify({
                  table_no: n + 1,
                  lines: [{ product_id: "A", qty: 1 }],
                  request_id: `req-busy-${++sent}`,
                }),
              };
        const result = await shop.invoke("lan.request", { ...request, token });
        statuses.add(result.ok ? (result.data as { status: number }).status : result.code);
        events.push("phone");
        if (++phoneAnswers === PHONES * 2) phonesUnderWay();
      }
    };
    const phones = Array.from({ length: PHONES }, (_, n) => phone(n));
    await underWay;

    for (let k = 0; k < SALES; k++) {
      events.push("sale asked");
      const sold = await shop.invoke("db", {
        action: "completeSaleFast",
        payload: salePayload(`INV-BUSY-${k}`, [{ product_id: "A", qty: 1, price: 100 }]),
      });
      expect(sold).toMatchObject({ ok: true });
      events.push("sale answered");
    }
    stop = true;
    await Promise.all(phones);

    expect(statuses).toEqual(new Set([200]));
    const asked = events.flatMap((event, at) => (event === "sale asked" ? [at] : []));
    const answered = events.flatMap((event, at) => (event === "sale answered" ? [at] : []));
    expect(answered).toHaveLength(SALES);
    const phonesWhileWaiting = asked.map((at, k) => answered[k] - at - 1);
    // Each of the seven other phones had a request waiting when the sale was asked.
    phonesWhileWaiting.forEach((n) => expect(n).toBeLessThanOrEqual(1));
    const phonesBetweenSales = answered.slice(1).map((at, k) => at - answered[k] - 2);
    phonesBetweenSales.forEach((n) => expect(n).toBeGreaterThanOrEqual(1));
    const stored = await shop.query<{ n: number }>(
      "SELECT COUNT(*) AS n FROM invoices WHERE id LIKE 'INV-BUSY-%'",
    );
    expect(stored).toEqual([{ n: SALES }]);
  });
});
