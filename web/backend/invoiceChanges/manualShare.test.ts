// A manual discount belongs to all the goods of a sale in proportion to what they were charged
// after their offers: a return refunds the goods less their share, whatever the order, and
// leaves the rest paying theirs.
import { beforeEach, describe, expect, it } from "vitest";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, seedShop } from "../../test/invoiceChangeFixture";
import { openMigratedDatabase } from "../../test/testDatabase";

const driver = useHostDriver();
let db: DbHandle;
const { act, sell, rows, returnAt, balance } = changeBench(() => db);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

const amendTo = (id: string, items: Array<{ product_id: string; qty: number; price: number }>) =>
  act<{ invoice: InvoiceRecord; difference: number }>("amendInvoice", {
    id,
    items: items.map((item) => ({ ...item, name: item.product_id })),
  });

async function storedParts(id: string) {
  const [row] = await rows<{ discount_minor: number; total_minor: number; extra_json: string }>(
    "SELECT discount_minor, total_minor, extra_json FROM invoices WHERE id = ?",
    [id],
  );
  const extra = JSON.parse(row.extra_json);
  const offers = (extra.offers ?? []) as Array<{ name: string; amount_minor: number }>;
  return {
    discount: row.discount_minor,
    total: row.total_minor,
    offers: offers.map((offer) => [offer.name, offer.amount_minor]),
    manual: extra.manual_discount_minor,
  };
}

async function addOffer(payload: Record<string, unknown>) {
  await act(
    "addOffer",
    { starts_at: "2026-02-01T00:00:00.000Z", ...payload },
    {
      now: () => "2026-02-01T00:00:00.000Z",
    },
  );
}

/** A meal of A and B for 140.00, and 30 % off A: without B the meal lapses and A gets more off. */
async function addMealAndThirdOffA() {
  await addOffer({
    kind: "combo",
    name: "وجبة",
    rule: {
      items: [
        { product_id: "A", qty: 1 },
        { product_id: "B", qty: 1 },
      ],
      price: 140,
    },
  });
  await addOffer({ kind: "price", name: "ثلث A", rule: { product_id: "A", percent: 30 } });
}

const A_AND_B = [
  { product_id: "A", qty: 1, price: 100 },
  { product_id: "B", qty: 1, price: 10 },
];

describe("a manual discount shared over the goods", () => {
  it.each<[string, number[], number[]]>([
    ["A first, then B", [0, 1], [86.36, 8.64]],
    ["B first, then A", [1, 0], [8.64, 86.36]],
  ])(
    "A 100.00 and B 10.00 less 15.00 refund their amounts less their shares: %s",
    async (_order, positions, refunds) => {
      await sell("INV-1", A_AND_B, { disc_amt: 15 });
      const answers = [];
      for (const position of positions) answers.push(await returnAt("INV-1", position, 1));
      expect(answers.map((answer) => answer.refund)).toEqual(refunds);
      // B alone keeps 1.36 of the 15.00 (10 / 110 of it) and A 13.64, so B is never free.
      expect(answers[0].invoice.total).toBe(positions[0] === 0 ? 8.64 : 86.36);
      expect(answers[1].invoice).toMatchObject({ total: 0, disc_amt: 0, status: "returned" });
    },
  );

  it("shares over weights and odd hundredths, and half a line keeps half its share to the hundredth", async () => {
    await sell(
      "INV-1",
      [
        { product_id: "A", qty: 1.235, price: 99.99 },
        { product_id: "B", qty: 3, price: 10.01 },
      ],
      { disc_amt: 7.77 },
    );
    // 123.49 + 30.03 = 153.52, paid 145.75.
    const first = await returnAt("INV-1", 1, 1.5);
    // 15.01 of B goes back: the 138.51 left keeps round(777 × 13851 / 15352) = 701 of the
    // discount, so the refund is 15.01 less the 0.76 B's half took.
    expect(first.refund).toBe(14.25);
    expect(await storedParts("INV-1")).toMatchObject({ discount: 701, manual: 701, total: 13_150 });
    const rest = [await returnAt("INV-1", 0, 1.235), await returnAt("INV-1", 1, 1.5)];
    expect(first.refund + rest[0].refund + rest[1].refund).toBeCloseTo(145.75, 9);
  });

  it("never leaves the manual part and the offers adding up to more or less than the discount", async () => {
    await addMealAndThirdOffA();
    await sell("INV-1", [
      { product_id: "A", qty: 1, price: 100 },
      { product_id: "B", qty: 1, price: 50 },
    ]);
    expect(await storedParts("INV-1")).toEqual({
      discount: 1_000,
      total: 14_000,
      offers: [["وجبة", 1_000]],
      manual: 0,
    });
    // Without B the combo lapses and A alone would get 30.00 off; a return never raises the
    // discount, so 10.00 stays and the offer recorded says 10.00, not 30.00.
    const back = await returnAt("INV-1", 1, 1);
    expect(back.refund).toBe(50);
    expect(await storedParts("INV-1")).toEqual({
      discount: 1_000,
      total: 9_000,
      offers: [["ثلث A", 1_000]],
      manual: 0,
    });
    expect(back.invoice.offers?.map((offer) => offer.amount)).toEqual([10]);
  });
});

describe("goods given back with the offers they carried", () => {
  // The manual discount is shared over what the goods were charged after their offers, so goods
  // an offer made cheap or free never take back more of it than they cost.
  it.each<[string, number, number, string, number, number]>([
    ["a free gift beside B, paid 89.00", 100, 10, "cash", 11, 0],
    ["a free gift beside B, paid nothing", 100, 10, "cash", 100, 0],
    ["A at half price beside B, on credit", 50, 100, "debt", 140, 3.33],
  ])(
    "%s: giving back A never charges the customer",
    async (_label, percent, priceA, payment, discount, refund) => {
      await addOffer({ kind: "price", name: "على A", rule: { product_id: "A", percent } });
      const sale = await sell(
        "INV-1",
        [
          { product_id: "A", qty: 1, price: priceA },
          { product_id: "B", qty: 1, price: 100 },
        ],
        { payment, disc_amt: discount },
      );
      const paid = sale.invoice.total;
      const back = await returnAt("INV-1", 0, 1);
      expect(back.refund).toBe(refund);
      expect(back.invoice.total).toBeCloseTo(paid - refund, 9);
      // B alone keeps its share of the manual discount and pays the rest of what it was charged.
      const rest = await returnAt("INV-1", 1, 1);
      expect(rest.refund).toBeCloseTo(paid - refund, 9);
      if (payment === "debt") expect(await balance()).toBe(0);
    },
  );

  it("A at half price beside B less 140.00 on credit: B alone owes 6.67, not 30.00", async () => {
    await addOffer({ kind: "price", name: "نصف A", rule: { product_id: "A", percent: 50 } });
    const sale = await sell(
      "INV-1",
      [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "B", qty: 1, price: 100 },
      ],
      { payment: "debt", disc_amt: 140 },
    );
    expect(sale.invoice.total).toBe(10);
    await returnAt("INV-1", 0, 1);
    // B was charged 100.00 of the 150.00 the goods were charged, so it keeps 93.33 of the 140.00.
    expect(await storedParts("INV-1")).toEqual({
      discount: 9_333,
      total: 667,
      offers: [],
      manual: 9_333,
    });
    expect(await balance()).toBe(667);
  });
});

describe("offers on a return", () => {
  it.each<[string, number[], number[], number]>([
    // Without B the combo lapses and the A left would get 30.00 off; the discount stays 10.00.
    ["one A, then B", [0, 1], [70, 50], 90],
    // Without B both As get 30 % (60.00), held at the 40.00 the sale gave; then one A keeps 30.00.
    ["B, then one A", [1, 0], [50, 90], 70],
  ])(
    "never raises the discount when the offers would give a smaller cart more: %s",
    async (_order, positions, refunds, left) => {
      await addMealAndThirdOffA();
      // The combo takes one A and B (10.00 off), the price offer the other A (30.00 off).
      const sale = await sell("INV-1", [
        { product_id: "A", qty: 2, price: 100 },
        { product_id: "B", qty: 1, price: 50 },
      ]);
      expect(sale.invoice.total).toBe(210);
      const answers = [];
      for (const position of positions) answers.push(await returnAt("INV-1", position, 1));
      expect(answers.map((answer) => answer.refund)).toEqual(refunds);
      expect(answers[1].invoice.total).toBe(left);
    },
  );
});

describe("an amendment after a return", () => {
  it.each<[string, boolean, number, number]>([
    ["without an offer", false, 108.64, 136],
    ["with a 5 % invoice offer", true, 103.14, 136],
  ])("keeps the manual part the return left, %s", async (_label, withOffer, total, manual) => {
    if (withOffer)
      await addOffer({ kind: "invoice", name: "5٪", rule: { min_total: 0, percent: 5 } });
    await sell("INV-1", A_AND_B, { disc_amt: 15 });
    await returnAt("INV-1", 0, 1);
    const amended = await amendTo("INV-1", A_AND_B);
    expect(amended.invoice.total).toBe(total);
    const parts = await storedParts(amended.invoice.id);
    expect(parts.manual).toBe(manual);
    expect(parts.discount).toBe(
      manual + parts.offers.reduce((sum, [, amount]) => sum + Number(amount), 0),
    );
  });
});

describe("a credit sale or revision of 0", () => {
  it("writes no debt row, and the customer's balance follows the live invoice", async () => {
    const sale = await sell("INV-1", A_AND_B, { payment: "debt", disc_amt: 500 });
    expect(sale.invoice.total).toBe(0);
    const debtsOf = () => rows("SELECT type, amount_minor, invoice_id FROM debt_txns ORDER BY id");
    expect(await debtsOf()).toEqual([]);

    // The manual part is the whole 110.00, so a revision with C added charges C alone.
    const raised = await amendTo("INV-1", [...A_AND_B, { product_id: "B", qty: 2, price: 10 }]);
    expect(raised.invoice.total).toBe(20);
    const lowered = await amendTo(raised.invoice.id, A_AND_B);
    expect(lowered.invoice.total).toBe(0);
    expect(await debtsOf()).toEqual([
      { type: "debt", amount_minor: 2_000, invoice_id: raised.invoice.id },
      { type: "reversal", amount_minor: -2_000, invoice_id: raised.invoice.id },
    ]);
    expect(await balance()).toBe(0);
  });
});
