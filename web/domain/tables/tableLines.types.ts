/** Lines of a table order, in pounds and units as the screens and tablets read them. */

export interface TableModifier {
  id?: string;
  name: string;
  price: number;
  note?: true;
}

/** A table order's cart line, priced from the catalogue when its round was sent. */
export interface TableCartLine {
  product_id: string;
  code: string;
  name: string;
  qty: number;
  unit: string;
  base_price: number;
  /** Base price plus the chosen extras. */
  price: number;
  buy: number;
  modifiers: TableModifier[];
}

/** A product as a round may use it. */
export interface RoundProduct {
  id: string;
  code: string | null;
  name: string;
  unit: string | null;
  price_minor: number;
  cost_minor: number;
  modifiers: TableModifier[];
}
