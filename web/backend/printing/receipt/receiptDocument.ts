import { plainObject } from "../../../domain/json";
import { TEST_INVOICE } from "../../../domain/sales/invoiceCode";
import type { PaperWidth } from "../printerConfig";

/** The invoice fields a receipt reads; amounts in pounds, quantities in units, as getInvoice gives them. */
export interface ReceiptInvoice {
  [extraKey: string]: unknown;
  id: string;
  number?: unknown;
  created_at?: unknown;
  status?: unknown;
  amended_by?: unknown;
  amends_number?: unknown;
  order_no?: unknown;
  table_no?: unknown;
  order_type?: unknown;
  client_name?: unknown;
  items: ReceiptItem[];
  sub_total?: unknown;
  offers?: unknown;
  manual_disc?: unknown;
  disc_amt?: unknown;
  vat_amt?: unknown;
  rounding_amount?: unknown;
  total?: unknown;
  payment?: unknown;
  notes?: unknown;
}

export interface ReceiptItem {
  name?: unknown;
  /** Net of returns. */
  qty?: unknown;
  /** Per unit, modifiers included. */
  price?: unknown;
  modifiers?: unknown;
}

export interface ReceiptShop {
  name?: string;
  phone?: string;
  address?: string;
  footer?: string;
}

export interface ReceiptOptions {
  paper: PaperWidth;
  /** The signed-in user's name; absent when nobody is signed in. */
  cashier?: string;
  barcode: boolean;
  /** Only for the sample invoice. */
  test?: boolean;
}

/** What the receipt renderer draws. */
export interface ReceiptDocument {
  invoice: ReceiptInvoice;
  shop: ReceiptShop;
  options: ReceiptOptions;
}

/** The invoice of test prints and of the preview when no invoice is named. */
export function sampleInvoice(): ReceiptInvoice {
  return {
    id: TEST_INVOICE.id,
    number: TEST_INVOICE.number,
    payment: "cash",
    sub_total: 33000,
    total: 33000,
    items: [
      { name: "صنف تجريبي", qty: 2, price: 12500, modifiers: [] },
      {
        name: "صنف بإضافة",
        qty: 1,
        price: 8000,
        modifiers: [{ id: "M1", name: "جبنة", price: 0 }],
      },
    ],
  };
}

const SHOP_FIELDS = ["name", "phone", "address", "footer"] as const;

/** The four shop texts a receipt prints, from the stored shop settings (null when there are none). */
export function receiptShop(shop: unknown): ReceiptShop {
  const source = plainObject(shop);
  const picked: ReceiptShop = {};
  for (const field of SHOP_FIELDS) {
    const value = source[field];
    if (typeof value === "string" && value.trim() !== "") picked[field] = value;
  }
  return picked;
}
