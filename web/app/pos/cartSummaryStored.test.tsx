// The figures the sales screen shows for a cart are the figures the invoice stores: the cart is
// summed and shown as the screen does it, paid through the real `completeSaleFast` on the real
// host commands, and every row of the summary is read back against the stored invoice.
import fc from "fast-check";
import { renderToStaticMarkup } from "react-dom/server";
import { beforeAll, describe, expect, it } from "vitest";
import { runAction } from "../../backend/actions/runAction";
import type { ProductRecord } from "../../backend/products/productRecords";
import type { CompletedSale } from "../../backend/sales/completeSale";
import { minorOrNaN, TOTAL_ROUNDING_OPTIONS } from "../../domain/money";
import { recordedOffers } from "../../domain/sales/offerRecords";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  caseWindow,
  type InvoiceFigures,
  insertGeneratedOffers,
  generatedOffer,
  type GeneratedOffer,
} from "../../test/generatedSales";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct } from "../../test/postingFixture";
import { insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { formatMoney } from "../format/format";
import type { Modifier } from "../shared/modifiers";
import { CartSummaryView } from "./CartSummaryView";
import { lineOfProduct } from "./cartLines";
import { type LoadedOffer, summarizeCart } from "./cartSummary";
import { buildSale, type PaymentMethod } from "./saleBuilder";

const driver = useHostDriver();
let db: DbHandle;
let cases = 0;

beforeAll(async () => {
  db = await openMigratedDatabase(driver);
  await insertUser(db, "U1", "سامر");
});

const KILO = "كيلو";
const PIECE = "قطعة";

interface ProductSpec {
  price_minor: number;
  unit: string;
}

interface LineSpec {
  product: number;
  /** Thousandths of a kilo for a weighed product, whole pieces otherwise. */
  amount: number;
  /** A paid extra in hundredths, or none. */
  extra: number | null;
}

interface CartCase {
  products: ProductSpec[];
  lines: LineSpec[];
  /** Rules over product indexes; a product index is replaced by the case's own product id. */
  offers: GeneratedOffer[];
  discount_minor: number;
  vat: number;
  /** Pounds. */
  step: number;
  payment: PaymentMethod;
}

/** The rows the summary shows, each as [label, amount text]. */
function shownRows(markup: string): Array<[string, string]> {
  return [...markup.matchAll(/<dt>(.*?)<\/dt><dd>(.*?)<\/dd>/g)].map((match) => [
    match[1],
    match[2],
  ]);
}

/** The rows the stored invoice's figures make, in the summary's order and under its rules. */
function storedRows(invoice: InvoiceFigures): Array<[string, string]> {
  const money = (minor: number) => formatMoney(minor / 100);
  const offers = recordedOffers(JSON.parse(invoice.extra_json));
  const manual =
    invoice.discount_minor - offers.reduce((sum, offer) => sum + offer.amount_minor, 0);
  const rows: Array<[string, string]> = [["المجموع", money(invoice.sub_total_minor)]];
  for (const offer of offers) rows.push([`عرض: ${offer.name}`, `− ${money(offer.amount_minor)}`]);
  if (manual !== 0) rows.push(["الخصم", `− ${money(manual)}`]);
  if (invoice.vat_minor !== 0) rows.push(["الضريبة", money(invoice.vat_minor)]);
  if (invoice.rounding_minor > 0) rows.push(["التقريب", `+ ${money(invoice.rounding_minor)}`]);
  rows.push(["الإجمالي", money(invoice.total_minor)]);
  return rows;
}

/** Sells the cart as the screen does, in a time window of its own so earlier offers are over. */
async function sellCase(cart: CartCase) {
  const n = ++cases;
  const { at } = caseWindow(n);
  const productId = (index: number) => `K${n}-${index}`;
  const products: ProductRecord[] = [];
  for (const [index, spec] of cart.products.entries()) {
    await insertStockedProduct(db, {
      id: productId(index),
      name: `صنف ${index}`,
      unit: spec.unit,
      price_minor: spec.price_minor,
      cost_minor: Math.floor(spec.price_minor / 2),
      qty_milli: 100_000,
    });
    products.push({
      id: productId(index),
      merchant_id: "local",
      code: "",
      name: `صنف ${index}`,
      unit: spec.unit,
      sell: spec.price_minor / 100,
      buy: Math.floor(spec.price_minor / 2) / 100,
      qty: 100,
      min_qty: 0,
      has_recipe: false,
      track_stock: true,
      created_at: "2026-01-01T00:00:00.000Z",
    });
  }
  await insertGeneratedOffers(db, n, cart.offers, productId);
  const context = { user_id: "U1", now: () => at.toISOString() };
  const offers = (await runAction(db, "getActiveOffers", {}, context)) as LoadedOffer[];

  const lines = cart.lines.map((line) => {
    const product = products[line.product];
    const qty = product.unit === KILO ? line.amount / 1000 : (line.amount % 5) + 1;
    const extras: Modifier[] =
      line.extra === null ? [] : [{ id: "X", name: "إضافة", price: line.extra / 100 }];
    return lineOfProduct(product, qty, extras);
  });
  const summary = summarizeCart({
    lines,
    offers,
    discount: cart.discount_minor / 100,
    vatRate: cart.vat,
    roundingStep: cart.step,
    at: at.toISOString(),
  });
  const shown = shownRows(renderToStaticMarkup(<CartSummaryView summary={summary} />));
  const built = buildSale({
    lines,
    summary,
    customerName: cart.payment === "debt" ? `زبون ${n}` : "",
    customerPhone: cart.payment === "debt" ? `0999${String(n).padStart(6, "0")}` : "",
    discount: cart.discount_minor / 100,
    vatRate: cart.vat,
    roundingStep: cart.step,
    notes: "",
    payment: cart.payment,
    shop: { inv_counter: 1000 + n },
    clients: [],
    products,
    orderType: null,
    tableOrder: null,
    now: at,
  });
  if (!built.ok) throw new Error(built.message);
  const answer = (await runAction(
    db,
    "completeSaleFast",
    built.sale.payload,
    context,
  )) as CompletedSale;
  const [stored] = await db.all<InvoiceFigures>("SELECT * FROM invoices WHERE id = ?", [
    answer.invoice.id,
  ]);
  const debts = await db.all<{ [column: string]: unknown; amount_minor: number }>(
    "SELECT amount_minor FROM debt_txns WHERE invoice_id = ?",
    [answer.invoice.id],
  );
  return { summary, shown, stored, debts, payload: built.sale.payload };
}

async function expectShownIsStored(cart: CartCase) {
  const { summary, shown, stored, debts, payload } = await sellCase(cart);
  expect(shown).toEqual(storedRows(stored));
  expect(summary.totals).toMatchObject({
    sub_total_minor: stored.sub_total_minor,
    discount_minor: stored.discount_minor,
    vat_minor: stored.vat_minor,
    rounding_minor: stored.rounding_minor,
    total_minor: stored.total_minor,
  });
  // The figure the screen sends as the customer's debt and as the invoice's total.
  expect(minorOrNaN((payload.invoice as { total: number }).total)).toBe(stored.total_minor);
  const extra = JSON.parse(stored.extra_json);
  if (summary.manualDiscountMinor > 0) {
    expect(extra.manual_discount_minor).toBe(summary.manualDiscountMinor);
  }
  if (cart.payment === "debt" && stored.total_minor > 0) {
    expect(debts).toEqual([{ amount_minor: stored.total_minor }]);
  }
  return stored;
}

const halfKilo = (price_minor: number): Omit<CartCase, "discount_minor" | "vat" | "step"> => ({
  products: [{ price_minor, unit: KILO }],
  lines: [{ product: 0, amount: 500, extra: null }],
  offers: [],
  payment: "cash",
});

describe("the total shown is the total stored", () => {
  it.each<[string, CartCase, number]>([
    [
      "half a kilo at 17,000.01 rounded up to 500",
      { ...halfKilo(1_700_001), discount_minor: 0, vat: 0, step: 500 },
      900_000,
    ],
    [
      "a manual discount above the subtotal takes all of it, to the hundredth",
      { ...halfKilo(1_700_001), discount_minor: 2_000_000, vat: 0, step: 500 },
      0,
    ],
    [
      "an invoice offer of 500 on half a kilo at 17,000.01",
      {
        ...halfKilo(1_700_001),
        offers: [{ kind: "invoice", rule: { min_total_minor: 0, amount_minor: 50_000 } }],
        discount_minor: 0,
        vat: 0,
        step: 500,
      },
      850_000,
    ],
    [
      "VAT 15 % on half a kilo at 1,000.07",
      { ...halfKilo(100_007), discount_minor: 0, vat: 15, step: 0 },
      57_505,
    ],
  ])("%s", async (_label, cart, total) => {
    const stored = await expectShownIsStored(cart);
    expect(stored.total_minor).toBe(total);
  });

  const product = fc.record({
    price_minor: fc.integer({ min: 1, max: 3_000_000 }),
    unit: fc.constantFrom(KILO, PIECE),
  });
  const line = fc.record({
    product: fc.integer({ min: 0, max: 2 }),
    amount: fc.integer({ min: 1, max: 12_000 }),
    extra: fc.option(fc.integer({ min: 1, max: 150_000 })),
  });
  const offer = generatedOffer({
    price_minor: 2_000_000,
    buy_milli: 3_000,
    min_total_minor: 1_000_000,
    amount_minor: 3_000_000,
  });
  const cart: fc.Arbitrary<CartCase> = fc.record({
    products: fc.array(product, { minLength: 3, maxLength: 3 }),
    lines: fc.array(line, { minLength: 1, maxLength: 5 }),
    offers: fc.array(offer, { maxLength: 4 }),
    discount_minor: fc.oneof(
      fc.constant(0),
      fc.integer({ min: 1, max: 500_000 }),
      fc.integer({ min: 1_000_000, max: 50_000_000 }),
    ),
    vat: fc.oneof(
      fc.constantFrom(0, 11, 15),
      fc.integer({ min: 0, max: 10_000 }).map((hundredths) => hundredths / 100),
    ),
    step: fc.constantFrom(...TOTAL_ROUNDING_OPTIONS.map((option) => option.value)),
    payment: fc.constantFrom<PaymentMethod>("cash", "debt", "wallet"),
  });

  it("on generated carts: weights, odd hundredths, offers, discounts, VAT and rounding", async () => {
    await fc.assert(
      fc.asyncProperty(cart, async (generated) => {
        await expectShownIsStored(generated);
      }),
      { numRuns: 300, seed: 4821 },
    );
  }, 60_000);
});
