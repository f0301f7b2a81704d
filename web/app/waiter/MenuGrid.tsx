// The menu of the table screen: category chips when there is more than one, then the products.
import { useState } from "react";
import { formatMoney } from "../format/format";
import { isMeasured } from "../../domain/measuredUnits";
import type { WaiterMenu, WaiterMenuProduct } from "./waiterTypes";
import { foldedName } from "../ui/ClampedName";

interface MenuGridProps {
  menu: WaiterMenu | null;
  onPick(product: WaiterMenuProduct): void;
}

const ALL = "";

export function MenuGrid({ menu, onPick }: MenuGridProps) {
  const [category, setCategory] = useState(ALL);
  const categories = menu?.categories ?? [];
  const products = (menu?.products ?? []).filter(
    (product) => category === ALL || product.category === category,
  );
  return (
    <section className="wtr-menu" aria-label="القائمة">
      {categories.length > 1 && (
        <div className="wtr-chips">
          {[ALL, ...categories].map((name) => (
            <button
              key={name}
              type="button"
              className="wtr-chip"
              aria-pressed={category === name}
              onClick={() => setCategory(name)}
            >
              {name === ALL ? "الكل" : name}
            </button>
          ))}
        </div>
      )}
      <div className="wtr-products">
        {products.map((product) => (
          <button
            key={product.id}
            type="button"
            className="wtr-product"
            onClick={() => onPick(product)}
          >
            {/* The button adds the dish; its whole name shows on the order's line. */}
            <strong className="clamped-name">{foldedName(product.name)}</strong>
            <span>
              {formatMoney(product.price)}
              {isMeasured(product.unit) ? ` / ${product.unit}` : ""}
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
