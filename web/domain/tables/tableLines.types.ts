/** Lines of a table order, in pounds and units as the screens and tablets read them. */

export interface TableModifier {
  id?: string;
  name: string;
  price: number;
  note?: true;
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
