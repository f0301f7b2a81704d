import { describe, expect, it } from "vitest";
import type { ClientRecord, DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { ProductRecord } from "../../backend/products/productRecords";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { localSession } from "../signin/localSession";
import {
  type AppData,
  EMPTY_APP_DATA,
  fallbackShop,
  shopFromSaved,
  withSaleApplied,
} from "./appData";
import { productIndex } from "./productIndex";

const product = (id: string, qty: number, track_stock = true) =>
  ({ id, name: id, qty, track_stock, sell: 1000 }) as unknown as ProductRecord;
const invoice = (id: string) => ({ id, total: 1 }) as unknown as InvoiceRecord;
const client = (id: string, extra: Record<string, unknown> = {}) =>
  ({ id, name: id, phone: "", ...extra }) as unknown as ClientRecord;

const DATA: AppData = {
  ...EMPTY_APP_DATA,
  shop: { merchant_id: "local", name: "بقالة", inv_counter: 1004 },
  products: [product("a", 5), product("b", 1), product("c", 3, false)],
  invoices: [invoice("INV-1"), invoice("INV-2")],
  clients: [client("C1", { loyalty_points: 2 })],
  debts: [{ id: "DT1" } as DebtTxnRecord],
};

describe("the local update after a sale", () => {
  it("lowers tracked stock by the sold sum per product, never below 0, and moves the counter", () => {
    const next = withSaleApplied(DATA, {
      invoice: invoice("INV-3"),
      lines: [
        { product_id: "a", qty: 1.5 },
        { product_id: "a", qty: 1 },
        { product_id: "b", qty: 4 },
        { product_id: "c", qty: 2 },
        { qty: 9 },
      ],
      invCounter: 1005,
    });
    expect(next.products.map((p) => p.qty)).toEqual([2.5, 0, 3]);
    // Only the sold records are new: the list keeps its index, so the catalogue keeps its filters.
    expect(next.products[2]).toBe(DATA.products[2]);
    expect(productIndex(next.products)).toBe(productIndex(DATA.products));
    expect(next.shop?.inv_counter).toBe(1005);
    expect(next.invoices.map((i) => i.id)).toEqual(["INV-3", "INV-1", "INV-2"]);
  });

  it("replaces an invoice already listed under the same id", () => {
    const next = withSaleApplied(DATA, {
      invoice: { ...invoice("INV-2"), total: 7 } as InvoiceRecord,
      lines: [],
    });
    expect(next.invoices.map((i) => [i.id, i.total])).toEqual([
      ["INV-2", 7],
      ["INV-1", 1],
    ]);
    expect(next.shop?.inv_counter).toBe(1004);
  });

  it.each<[string, Parameters<typeof withSaleApplied>[1], string[], unknown]>([
    [
      "a new client goes first",
      { invoice: invoice("X"), lines: [], newClient: client("C2") },
      ["C2", "C1"],
      2,
    ],
    [
      "a known id is not added twice",
      { invoice: invoice("X"), lines: [], newClient: client("C1") },
      ["C1"],
      2,
    ],
    [
      "an updated client is merged and wins over a new one",
      {
        invoice: invoice("X"),
        lines: [],
        newClient: client("C9"),
        updatedClient: { id: "C1", loyalty_points: 8 },
      },
      ["C1"],
      8,
    ],
  ])("%s", (_case, sale, ids, points) => {
    const next = withSaleApplied(DATA, sale);
    expect(next.clients.map((c) => c.id)).toEqual(ids);
    expect(next.clients.find((c) => c.id === "C1")?.loyalty_points).toBe(points);
  });

  it("puts a new customer's sale on the account the backend found for them, adding no client", () => {
    const next = withSaleApplied(DATA, {
      invoice: { ...invoice("X"), client_id: "C1" } as InvoiceRecord,
      lines: [],
      newClient: client("C2"),
      debt: { id: "DT2", client_id: "C2" } as DebtTxnRecord,
    });
    expect(next.clients.map((c) => c.id)).toEqual(["C1"]);
    expect(next.debts.map((d) => [d.id, d.client_id])).toEqual([
      ["DT2", "C1"],
      ["DT1", undefined],
    ]);
  });

  it("puts a debt row first", () => {
    const next = withSaleApplied(DATA, {
      invoice: invoice("X"),
      lines: [],
      debt: { id: "DT2" } as DebtTxnRecord,
    });
    expect(next.debts.map((d) => d.id)).toEqual(["DT2", "DT1"]);
  });
});

describe("the shop", () => {
  it("falls back to a retail shop named after the signed-in user", () => {
    const session = localSession({ id: "u", name: "سامر", role: "owner" }, false);
    expect(fallbackShop(session)).toEqual({
      merchant_id: "local",
      name: "سامر",
      business_type: "retail",
      feature_flags: {},
      exchange_rate: 1,
      archived_months: [],
    });
  });

  it("takes the saved settings from the answer and keeps the counter", () => {
    const saved = {
      name: "جديد",
      kind_chosen: true,
      merchant_id: "local",
      repriced: 0,
      recipe_costs: 0,
    };
    expect(
      shopFromSaved(saved, {
        merchant_id: "local",
        name: "قديم",
        phone: "0999",
        inv_counter: 1010,
      }),
    ).toEqual({
      name: "جديد",
      kind_chosen: true,
      merchant_id: "local",
      inv_counter: 1010,
    });
  });
});
