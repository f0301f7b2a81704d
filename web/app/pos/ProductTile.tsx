import { memo } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { readNumber } from "../../domain/numbers";
import { formatMoney, formatNumber } from "../format/format";
import { isMeasured } from "../../domain/measuredUnits";

interface ProductTileProps {
  product: ProductRecord;
  /** The quantity of this product in the cart. */
  inCart: number;
  onAdd: (product: ProductRecord) => void;
}

export function stockMark(product: ProductRecord): "out" | "low" | null {
  if (product.track_stock === false) return null;
  const qty = readNumber(product.qty);
  const min = readNumber(product.min_qty);
  if (qty <= 0) return "out";
  if (min > 0 && qty <= min) return "low";
  return null;
}

/** Redrawn only when its product or its quantity in the cart changes. */
export const ProductTile = memo(function ProductTile({ product, inCart, onAdd }: ProductTileProps) {
  const mark = stockMark(product);
  return (
    <button
      type="button"
      className={mark ? `pos-tile ${mark}` : "pos-tile"}
      onClick={() => onAdd(product)}
    >
      {inCart > 0 && <span className="pos-tile-badge">{formatNumber(inCart)}</span>}
      <strong className="pos-tile-name">{product.name}</strong>
      <span className="pos-tile-price">
        {formatMoney(product.sell)}
        {isMeasured(product.unit) && ` / ${product.unit}`}
      </span>
      {mark === "out" && <span className="pos-tile-mark out">نفد</span>}
      {mark === "low" && <span className="pos-tile-mark low">منخفض</span>}
    </button>
  );
});
