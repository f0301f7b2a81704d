import { afterEach, describe, expect, it, vi } from "vitest";
import type { ClientRecord } from "../../backend/clients/clientRecords";
import type { ProductRecord } from "../../backend/products/productRecords";
import { productIndex } from "../root/productIndex";
import { type CartLine, lineOfProduct } from "./cartLines";
import { summarizeCart } from "./cartSummary";
import { knownCustomer } from "../../domain/clients/knownCustomer";
import { buildSale, makeInvoiceId, nextInvoiceNumber, type SaleInput } from "./saleBuilder";

const TEA = {
  id: "t1",
  merchant_id: "local",
  code: "t1",
  name: "شاي",
  unit: "قطعة",
  sell: 3000,
  buy: 1000,
  qty: 50,
  min_qty: 0,
  has_recipe: false,
  track_stock: true,
  created_at: "",
} as ProductRecord;

const client = (
  id: string,
  name: string,
  phone: string,
  extra: Record<string, unknown> = {},
): ClientRecord =>
  ({ id, merchant_id: "local", name, phone, created_at: "", ...extra }) as ClientRecord;

const NOW = new Date("2026-03-01T10:00:00.000Z");

function input(overrides: Partial<SaleInput> = {}, qty = 2, roundingStep = 0): SaleInput {
  const lines = [lineOfProduct(TEA, qty)];
  return {
    lines,
    summary: summarizeCart({
      lines,
      offers: [],
      discount: 0,
      vatRate: 0,
      roundingStep,
      at: NOW.toISOString(),
    }),
    customerName: "",
    customerPhone: "",
    discount: 0,
    vatRate: 0,
    roundingStep,
    notes: "",
    payment: "cash",
    shop: { inv_counter: 1000 },
    clients: [],
    products: [TEA],
    orderType: null,
    tableOrder: null,
    now: NOW,
    ...overrides,
  };
}

afterEach(() => vi.restoreAllMocks());

describe("invoice number and id", () => {
  it.each<[unknown, number]>([
    [1000, 1001],
    [20_000_004, 20_000_005],
    [undefined, 1001],
    ["7", 1001],
  ])("counter %j gives %d", (counter, next) => {
    expect(nextInvoiceNumber({ inv_counter: counter })).toBe(next);
  });

  it("writes the number with at least four digits and the time's last three base-36 digits", () => {
    expect(makeInvoiceId(1001, 1_700_000_000_123)).toMatch(/^INV-1001-[0-9A-Z]{3}$/);
    expect(makeInvoiceId(7, 35)).toBe("INV-0007-Z");
    expect(makeInvoiceId(7, 36 ** 3 + 36 * 2 + 11)).toBe("INV-0007-02B");
  });
});

describe("a cash sale", () => {
  it("sends the lines, the totals and the expected stock", () => {
    const built = buildSale(input());
    if (!built.ok) throw new Error(built.message);
    const { payload, number, id } = built.sale;
    expect(number).toBe(1001);
    const invoice = payload.invoice as Record<string, unknown>;
    expect(invoice).toMatchObject({
      id,
      total: 6000,
      sub_total: 6000,
      disc_amt: 0,
      offers_minor: 0,
      payment: "cash",
      status: "paid",
      profit: 4000,
    });
    expect(invoice).not.toHaveProperty("order_type");
    expect(payload).toMatchObject({
      counter: 1001,
      client: null,
      debt_txn: null,
      stock_updates: [{ id: "t1", qty: 48 }],
    });
    expect(payload).not.toHaveProperty("table_order");
  });

  it("notes the rounding of the total under the typed notes", () => {
    const lines = [lineOfProduct({ ...TEA, sell: 12340 }, 1)];
    const summary = summarizeCart({
      lines,
      offers: [],
      discount: 0,
      vatRate: 0,
      roundingStep: 500,
      at: NOW.toISOString(),
    });
    const built = buildSale({ ...input({}, 1, 500), lines, summary, notes: " بدون كيس " });
    if (!built.ok) throw new Error(built.message);
    expect(built.sale.payload.invoice).toMatchObject({
      total: 12500,
      total_before_rounding: 12340,
      rounding_amount: 160,
      rounding_step: 500,
      notes: "بدون كيس\nتقريب الإجمالي من 12,340 إلى 12,500",
    });
  });

  it("refuses an empty cart", () => {
    expect(buildSale({ ...input(), lines: [] })).toEqual({ ok: false, message: "السلة فارغة" });
  });
});

/** A catalogue of `count` products, every seventh untracked; reads of its entries are counted. */
function countedCatalogue(count: number) {
  const products = Array.from(
    { length: count },
    (_, k) =>
      ({
        ...TEA,
        id: `P${k}`,
        code: `C${k}`,
        qty: 100 + k,
        track_stock: k % 7 !== 3,
      }) as ProductRecord,
  );
  const reads = { count: 0 };
  const list = new Proxy(products, {
    get(target, key, receiver) {
      if (typeof key === "string" && /^\d+$/.test(key)) reads.count += 1;
      return Reflect.get(target, key, receiver);
    },
  });
  return { list, reads };
}

describe("the pay button's work", () => {
  // Two lines of one product (other extras), an untracked product, and the catalogue's last one.
  const CART = [
    ["P12", 2],
    ["P20000", 1],
    ["P12", 0.5],
    ["P3", 4],
    ["P49999", 3],
  ] as const;
  const EXPECTED = [
    { id: "P12", qty: 109.5 },
    { id: "P20000", qty: 20099 },
    { id: "P49999", qty: 50096 },
  ];
  const stockOf = (products: readonly ProductRecord[], lines: CartLine[]) => {
    const built = buildSale({ ...input({ products }), lines });
    if (!built.ok) throw new Error(built.message);
    return built.sale.payload.stock_updates;
  };

  it("sends the same stock levels from a 50,000-product catalogue as from the cart's own products, reading only the cart's products on each press", () => {
    const { list, reads } = countedCatalogue(50_000);
    const byId = new Map(list.map((product) => [product.id, product]));
    const lines = CART.map(([id, qty]) => lineOfProduct(byId.get(id)!, qty));
    const own = ["P49999", "P3", "P20000", "P12"].map((id) => byId.get(id)!);
    expect(stockOf(own, lines)).toEqual(EXPECTED);

    // The catalogue is drawn before any press, and that makes the list's index.
    productIndex(list);
    for (let press = 0; press < 3; press++) {
      reads.count = 0;
      expect(stockOf(list, lines)).toEqual(EXPECTED);
      expect(reads.count).toBeLessThanOrEqual(own.length);
    }
  });
});

describe("customers", () => {
  const samer = client("C1", "سامر", "0933 111 222", {
    loyalty_points: 4,
    visit_count: 2,
    total_spent: 9000,
  });
  const otherSamer = client("C2", "سامر", "0944 000 000");

  it.each<[string, string, string, string | null]>([
    ["a typed phone finds its owner whatever the name", "رامي", "0933111222", "C1"],
    ["a phone in Arabic-Indic digits finds the same client", "", "٠٩٣٣١١١٢٢٢", "C1"],
    ["a name with another phone is someone else", "سامر", "0955 555 555", null],
    ["a name alone finds the first client of that name", "سامر", "", "C1"],
    ["nothing typed is nobody", "", "", null],
  ])("%s", (_case, name, phone, expected) => {
    expect(knownCustomer([samer, otherSamer], name, phone)?.id ?? null).toBe(expected);
  });

  it("adds loyalty to a known customer", () => {
    const built = buildSale(input({ customerPhone: "0933111222", clients: [samer] }));
    if (!built.ok) throw new Error(built.message);
    expect(built.sale.payload.loyalty_client_upd).toEqual({
      id: "C1",
      upd: { loyalty_points: 10, visit_count: 3, total_spent: 15000 },
    });
    expect(built.sale.updatedClient).toEqual({
      id: "C1",
      loyalty_points: 10,
      visit_count: 3,
      total_spent: 15000,
    });
    expect(built.sale.payload.client).toBeNull();
  });

  it("makes a new customer of a named stranger who earns points", () => {
    const built = buildSale(input({ customerName: "هبة", customerPhone: "0999" }));
    if (!built.ok) throw new Error(built.message);
    expect(built.sale.payload.client).toMatchObject({
      name: "هبة",
      phone: "0999",
      type: "client",
      loyalty_points: 6,
      visit_count: 1,
      total_spent: 6000,
    });
    expect(built.sale.newClient?.id).toMatch(/^CL/);
  });

  it("gives no points below 1,000", () => {
    const built = buildSale(input({ customerName: "هبة" }, 0.2));
    if (!built.ok) throw new Error(built.message);
    expect(built.sale.payload.client).toBeNull();
    expect(built.sale.payload.loyalty_client_upd).toBeNull();
  });
});

describe("a credit sale", () => {
  it.each<[string, string]>([
    ["سامر", ""],
    ["", "0933111222"],
    ["  ", "  "],
  ])("with name %j and phone %j fails before any call", (name, phone) => {
    expect(buildSale(input({ payment: "debt", customerName: name, customerPhone: phone }))).toEqual(
      {
        ok: false,
        message: "اسم الزبون ورقم الهاتف مطلوبان للبيع الآجل",
      },
    );
  });

  it("charges the client whose phone was typed, without loyalty", () => {
    const owner = client("C1", "سامر", "0933111222");
    const built = buildSale(
      input({
        payment: "debt",
        customerName: "سامر",
        customerPhone: "0933111222",
        clients: [owner],
      }),
    );
    if (!built.ok) throw new Error(built.message);
    const { payload, id, debt } = built.sale;
    expect(payload.invoice).toMatchObject({ status: "debt", payment: "debt" });
    expect(payload.client).toBeNull();
    expect(payload.loyalty_client_upd).toBeNull();
    expect(payload.debt_txn).toMatchObject({
      client_id: "C1",
      client_name: "سامر",
      type: "debt",
      amount: 6000,
      note: `فاتورة ${id}`,
    });
    expect(debt).toMatchObject({ client_id: "C1", amount: 6000, invoice_id: id });
  });

  it("names the debtor of a sale discounted to 0 but shows no debt of 0", () => {
    const owner = client("C1", "سامر", "0933111222");
    const lines = [lineOfProduct(TEA, 2)];
    const summary = summarizeCart({
      lines,
      offers: [],
      discount: 10_000,
      vatRate: 0,
      roundingStep: 500,
      at: NOW.toISOString(),
    });
    const built = buildSale({
      ...input({ payment: "debt", customerName: "سامر", customerPhone: "0933111222" }),
      clients: [owner],
      summary,
      discount: 10_000,
      roundingStep: 500,
    });
    if (!built.ok) throw new Error(built.message);
    expect(built.sale.payload.invoice).toMatchObject({ total: 0, disc_amt: 6000 });
    expect(built.sale.payload.debt_txn).toMatchObject({ client_id: "C1" });
    expect(built.sale.debt).toBeNull();
  });

  it("never charges a namesake with another phone: a new client carries the debt", () => {
    const namesake = client("C1", "سامر", "0933111222");
    const built = buildSale(
      input({
        payment: "debt",
        customerName: "سامر",
        customerPhone: "0944000000",
        clients: [namesake],
      }),
    );
    if (!built.ok) throw new Error(built.message);
    const created = built.sale.payload.client as Record<string, unknown>;
    expect(created).toMatchObject({ name: "سامر", phone: "0944000000", type: "client" });
    expect(created.id).not.toBe("C1");
    expect(built.sale.payload.debt_txn).toMatchObject({ client_id: created.id });
  });
});
