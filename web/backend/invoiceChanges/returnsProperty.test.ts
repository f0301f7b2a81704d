// Generated invoices (weights, odd hundredths, offers of every kind, manual discounts, VAT,
// rounding steps, cash and credit) returned line by line in random orders through the real
// actions: the refunds add up to what was paid, the order of returns does not change what they
// refund, the goods left pay what they were charged less their share of the manual discount, no
// return charges for goods given back unless an offer that needed them lapsed, the discount's
// parts add up, and a credit customer owes exactly the live invoices' totals.
import fc from "fast-check";
import { beforeAll, describe, expect, it } from "vitest";
import { evaluateOffers } from "../../domain/sales/evaluateOffers";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { baseUnitPrice, recordedOffers } from "../../domain/sales/offerRecords";
import type { OfferRecord } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  caseWindow,
  type InvoiceFigures,
  insertGeneratedOffers,
  generatedOffer,
  type GeneratedOffer,
} from "../../test/generatedSales";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { insertClientRow, insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { CompletedSale } from "../sales/completeSale";

const driver = useHostDriver();
let db: DbHandle;
let cases = 0;

beforeAll(async () => {
  db = await openMigratedDatabase(driver);
  await insertUser(db, "U1", "سامر");
});

const KILO = "كيلو";

interface LineSpec {
  product: number;
  /** Thousandths of a kilo for a weighed product, whole pieces otherwise. */
  amount: number;
  /** Where the line is cut in two returns, as a share of its quantity (1 = one return). */
  cut: number;
}

interface InvoiceCase {
  products: Array<{ price_minor: number; unit: string }>;
  lines: LineSpec[];
  offers: GeneratedOffer[];
  discount_minor: number;
  vat: number;
  /** Pounds. */
  step: number;
  payment: "cash" | "debt";
  /** Sort keys of the returns in the first and the second order. */
  first: number[];
  second: number[];
  /** How many of the first order's returns the second order makes too, in its own order. */
  shared: number;
}

interface Step {
  line: number;
  qty_milli: number;
}

/** Each line in one or two returns that together take all of it. */
function returnSteps(cart: InvoiceCase, quantities: number[]): Step[] {
  const steps: Step[] = [];
  quantities.forEach((qty, line) => {
    const first = Math.floor(qty * cart.lines[line].cut);
    if (first > 0 && first < qty)
      steps.push({ line, qty_milli: first }, { line, qty_milli: qty - first });
    else steps.push({ line, qty_milli: qty });
  });
  return steps;
}

function ordered<T>(items: T[], keys: number[]): T[] {
  return items
    .map((item, index) => ({ item, key: keys[index % keys.length] * 100 + index }))
    .sort((a, b) => a.key - b.key)
    .map(({ item }) => item);
}

/** round(manual × left ÷ over), halves up: the manual share of goods charged `left` of `over`. */
function shareOf(manual: number, over: number, left: number): number {
  if (over === 0) return 0;
  if (left >= over) return manual;
  return Number((2n * BigInt(manual) * BigInt(left) + BigInt(over)) / (2n * BigInt(over)));
}

const offersSum = (offers: ReadonlyArray<{ amount_minor: number }>): number =>
  offers.reduce((sum, offer) => sum + offer.amount_minor, 0);

describe("returns of generated invoices", () => {
  const productIndex = fc.integer({ min: 0, max: 2 });
  const offer = generatedOffer({
    price_minor: 400_000,
    buy_milli: 2_000,
    min_total_minor: 500_000,
    amount_minor: 500_000,
  });
  const invoiceCase: fc.Arbitrary<InvoiceCase> = fc.record({
    products: fc.array(
      fc.record({
        price_minor: fc.integer({ min: 1, max: 500_000 }),
        unit: fc.constantFrom(KILO, "قطعة"),
      }),
      { minLength: 3, maxLength: 3 },
    ),
    lines: fc.array(
      fc.record({
        product: productIndex,
        amount: fc.integer({ min: 1, max: 5_000 }),
        cut: fc.oneof(fc.constant(1), fc.double({ min: 0.05, max: 0.95, noNaN: true })),
      }),
      { minLength: 1, maxLength: 4 },
    ),
    offers: fc.array(offer, { maxLength: 3 }),
    discount_minor: fc.oneof(
      fc.constant(0),
      fc.integer({ min: 1, max: 200_000 }),
      fc.integer({ min: 1_000_000, max: 5_000_000 }),
    ),
    vat: fc.oneof(
      fc.constant(0),
      fc.constant(15),
      fc.integer({ min: 1, max: 3_000 }).map((hundredths) => hundredths / 100),
    ),
    step: fc.constantFrom(0, 0, 100, 500, 1000),
    payment: fc.constantFrom("cash" as const, "debt" as const),
    first: fc.array(fc.integer({ min: 0, max: 999 }), { minLength: 8, maxLength: 8 }),
    second: fc.array(fc.integer({ min: 0, max: 999 }), { minLength: 8, maxLength: 8 }),
    shared: fc.integer({ min: 1, max: 7 }),
  });

  it("refund what was paid in any order, never below 0 but for a lapsed offer, leave the goods at their charge less their share, and keep the parts and the account in step", async () => {
    await fc.assert(
      fc.asyncProperty(invoiceCase, async (cart) => {
        await checkCase(cart);
      }),
      { numRuns: 150, seed: 7310 },
    );
  }, 120_000);
});

async function checkCase(cart: InvoiceCase): Promise<void> {
  const n = ++cases;
  const at = caseWindow(n).at.toISOString();
  const client = `C${n}`;
  const productId = (index: number) => `R${n}-${index}`;
  const context = { user_id: "U1", now: () => at };
  const act = <T>(action: string, payload: unknown) =>
    runAction(db, action, payload, context) as Promise<T>;

  await insertClientRow(db, client, `زبون ${n}`);
  for (const [index, product] of cart.products.entries()) {
    await insertStockedProduct(db, {
      id: productId(index),
      name: `صنف ${index}`,
      unit: product.unit,
      price_minor: product.price_minor,
      cost_minor: Math.floor(product.price_minor / 3),
      qty_milli: 100_000,
    });
  }
  await insertGeneratedOffers(db, n, cart.offers, productId);
  const offers = await act<OfferRecord[]>("getActiveOffers", {});

  const quantities = cart.lines.map((line) =>
    cart.products[line.product].unit === KILO ? line.amount : ((line.amount % 4) + 1) * 1000,
  );
  const items = cart.lines.map((line, index) => ({
    product_id: productId(line.product),
    name: `صنف ${line.product}`,
    qty: quantities[index] / 1000,
    price: cart.products[line.product].price_minor / 100,
  }));
  const sell = (id: string) =>
    act<CompletedSale>(
      "completeSaleFast",
      salePayload(
        id,
        items,
        {
          created_at: at,
          payment: cart.payment,
          disc_amt: cart.discount_minor / 100,
          vat_rate: cart.vat,
          rounding_step: cart.step,
        },
        cart.payment === "debt" ? { debt_txn: { client_id: client } } : {},
      ),
    );
  const row = async (id: string) =>
    (await db.all<InvoiceFigures>("SELECT * FROM invoices WHERE id = ?", [id]))[0];
  const lineIds = async (id: string) =>
    (
      await db.all<{ id: string }>(
        "SELECT id FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
        [id],
      )
    ).map((line) => line.id);

  const one = `INV-${n}-A`;
  const two = `INV-${n}-B`;
  await sell(one);
  await sell(two);
  const sold = await row(one);
  const soldExtra = JSON.parse(sold.extra_json);
  const soldManual = Number(soldExtra.manual_discount_minor ?? 0);
  // What the goods were charged before the manual discount: their amount less their offers.
  const soldCharged = sold.sub_total_minor - offersSum(recordedOffers(soldExtra));
  const left = [...quantities];

  const evaluate = (remaining: number[]) =>
    evaluateOffers(
      cart.lines.map((line, index) => ({
        product_id: productId(line.product),
        qty_milli: remaining[index],
        unit_minor: cart.products[line.product].price_minor,
        base_minor: baseUnitPrice(cart.products[line.product].price_minor, []),
      })),
      offers,
    );

  /**
   * Whether an offer needed goods a return took: a combo or quantity deal gives less without them,
   * or an invoice offer with a lowest total no longer applies.
   */
  function lapsed(before: number[], after: number[]): boolean {
    const now = new Map(evaluate(after).applied.map((offer) => [offer.id, offer.amount_minor]));
    return evaluate(before).applied.some((offer) => {
      if (offer.kind === "combo" || offer.kind === "quantity")
        return (now.get(offer.id) ?? 0) < offer.amount_minor;
      const rule: Record<string, unknown> =
        offers.find((candidate) => candidate.id === offer.id)?.rule ?? {};
      return offer.kind === "invoice" && Number(rule.min_total_minor) > 0 && !now.has(offer.id);
    });
  }

  /** The invoice as it stands: its parts add up, and its goods pay their charge less their share. */
  async function checkStanding(id: string, remaining: number[]) {
    const invoice = await row(id);
    const extra = JSON.parse(invoice.extra_json);
    const recorded = offersSum(recordedOffers(extra));
    const manual = Number(extra.manual_discount_minor ?? 0);
    expect(recorded + manual).toBe(invoice.discount_minor);
    const evaluation = evaluate(remaining);
    const charged = invoice.sub_total_minor - recorded;
    const share = shareOf(soldManual, soldCharged, charged);
    // Never more discount than the offers give what is left plus its share of the manual part.
    expect(invoice.discount_minor).toBeLessThanOrEqual(evaluation.total_minor + share);
    // The manual part is that share, unless it is more than what is left is charged.
    expect(manual).toBe(Math.min(share, charged));
    // Offers held below what they give the goods left: a return never raises the discount.
    return { invoice, held: recorded < evaluation.total_minor };
  }

  async function checkAccount() {
    const [owed] = await db.all<{ [column: string]: unknown; debts: number; live: number }>(
      `SELECT (SELECT COALESCE(SUM(amount_minor), 0) FROM debt_txns WHERE client_id = ?1) AS debts,
         (SELECT COALESCE(SUM(total_minor), 0) FROM invoices WHERE client_id = ?1 AND status <> 'void') AS live`,
      [client],
    );
    expect(owed.debts).toBe(owed.live);
    const zeroRows = await db.all("SELECT 1 FROM debt_txns WHERE amount_minor = 0");
    expect(zeroRows).toEqual([]);
  }

  /** A return's refund; below 0 only when an offer that needed the goods lapsed with it. */
  const giveBack = async (id: string, step: Step, remaining: number[]) => {
    const answer = await act<{ invoice: InvoiceRecord; refund: number }>("returnLine", {
      invoice_id: id,
      line_id: (await lineIds(id))[step.line],
      qty: step.qty_milli / 1000,
      reason: "رجّعه",
    });
    const refund = Math.round(answer.refund * 100);
    const after = remaining.map((qty, line) => (line === step.line ? qty - step.qty_milli : qty));
    if (refund < 0)
      expect({ refund, lapsed: lapsed(remaining, after) }).toMatchObject({ lapsed: true });
    return refund;
  };

  // The first invoice is returned to the last gram in the first order.
  const steps = ordered(returnSteps(cart, quantities), cart.first);
  const shared = Math.min(cart.shared, steps.length - 1);
  let refunded = 0;
  let totalAfterShared = sold.total_minor;
  let held = false;
  for (const [index, step] of steps.entries()) {
    refunded += await giveBack(one, step, left);
    left[step.line] -= step.qty_milli;
    const standing = await checkStanding(one, left);
    if (index < shared) held ||= standing.held;
    if (index === shared - 1) totalAfterShared = standing.invoice.total_minor;
    await checkAccount();
  }
  expect(refunded).toBe(sold.total_minor);
  expect((await row(one)).total_minor).toBe(0);

  // The second invoice takes the same first returns back in another order.
  if (shared > 0) {
    const again = [...quantities];
    let refundedAgain = 0;
    for (const step of ordered(steps.slice(0, shared), cart.second)) {
      refundedAgain += await giveBack(two, step, again);
      again[step.line] -= step.qty_milli;
      held ||= (await checkStanding(two, again)).held;
    }
    // Without a step the same returns refund the same in any order; only offers held back
    // because a return never raises the discount (a smaller cart that the offers would give
    // more) keep what the order made of them.
    if (cart.step === 0 && !held) expect(refundedAgain).toBe(sold.total_minor - totalAfterShared);
    // An amendment of what is left, one more of its first line, keeps the parts adding up.
    const shown = (await act<InvoiceRecord>("getInvoice", { id: two })).items.filter(
      (item) => item.qty > 0,
    );
    const amended = await act<{ invoice: { id: string } }>("amendInvoice", {
      id: two,
      items: shown.map((item, index) => ({ ...item, qty: index === 0 ? item.qty + 1 : item.qty })),
    });
    const revision = await row(amended.invoice.id);
    const extra = JSON.parse(revision.extra_json);
    expect(
      recordedOffers(extra).reduce((sum, offer) => sum + offer.amount_minor, 0) +
        Number(extra.manual_discount_minor ?? 0),
    ).toBe(revision.discount_minor);
    await checkAccount();
  }
}
