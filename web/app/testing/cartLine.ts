import type { CartLine } from "../pos/cartLines";

/** A plain cart line of a product counted in pieces, for tests of the cart's memory. */
export const pieceLine = (product_id: string, qty = 1): CartLine => ({
  product_id,
  code: product_id,
  name: product_id,
  qty,
  unit: "قطعة",
  base_price: 10,
  price: 10,
  buy: 5,
  modifiers: [],
});
