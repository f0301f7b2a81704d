/**
 * A cart line in pounds and units: what the sales screen holds and a table order stores. The
 * screen's extras always carry an id; a stored round's kitchen note may not.
 */
export interface CartLine<
  M extends { name: string; price: number } = { id?: string; name: string; price: number },
> {
  product_id: string;
  code: string;
  name: string;
  qty: number;
  unit: string;
  base_price: number;
  /** Base price plus the chosen extras. */
  price: number;
  buy: number;
  modifiers: M[];
}
