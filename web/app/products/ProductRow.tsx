import { Package, Pencil, Tag, Trash2 } from "lucide-react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { expiryState, expiryText } from "../../domain/expiry";
import { countedText, EXTRAS } from "../../domain/countedNoun";
import { readNumber } from "../../domain/numbers";
import { formatDollars, formatMoney, formatNumber } from "../format/format";
import { categoryLabel, modifierCount } from "./productListing";

interface ProductRowProps {
  product: ProductRecord;
  restaurant: boolean;
  today: string;
  onEdit: (product: ProductRecord) => void;
  onDelete: (product: ProductRecord) => void;
  onLabel?: (product: ProductRecord) => void;
}

const EXPIRY_TONES = { expired: "danger", soon: "warn", ok: "ok" } as const;

function stockText(product: ProductRecord, restaurant: boolean): string {
  if (!product.track_stock) return restaurant ? "يُحضَّر عند الطلب" : "بلا مخزون";
  return `${formatNumber(product.qty)} ${product.unit}`;
}

/** A product's cells, inside the list's row. */
export function ProductRow({
  product,
  restaurant,
  today,
  onEdit,
  onDelete,
  onLabel,
}: ProductRowProps) {
  const raw = product.raw_material === true;
  const extras = modifierCount(product);
  const expiry = expiryState(product.expiry_date, today);
  const where = restaurant
    ? categoryLabel(product)
    : `${product.code || "-"} · ${categoryLabel(product)}`;
  const dollars = readNumber(raw ? product.dollar_buy : product.dollar_price);
  const image =
    typeof product.image_url === "string" && product.image_url ? product.image_url : null;

  return (
    <>
      <span className="product-thumb">
        {image ? <img src={image} alt="" /> : <Package size={22} aria-hidden="true" />}
      </span>
      <div className="product-main">
        <strong className="product-name">
          {product.name}
          {raw && <span className="status-chip muted">مادة أولية</span>}
          {product.has_recipe && <span className="status-chip ok">وصفة</span>}
        </strong>
        <small className="product-meta">{where}</small>
        <small className="product-meta">
          {stockText(product, restaurant)}
          {extras > 0 && ` · ${countedText(extras, EXTRAS)}`}
          {expiry && (
            <span className={`status-chip expiry-chip ${EXPIRY_TONES[expiry.state]}`}>
              {expiryText(product.expiry_date, today)}
            </span>
          )}
        </small>
      </div>
      <div className="product-price">
        {raw && <small>سعر الشراء</small>}
        <strong>{formatMoney(raw ? product.buy : product.sell)}</strong>
        {dollars > 0 && <small className="usd-price">بالدولار: {formatDollars(dollars)}</small>}
      </div>
      <div className="product-actions">
        <button
          type="button"
          className="row-action"
          aria-label={`تعديل ${product.name}`}
          onClick={() => onEdit(product)}
        >
          <Pencil aria-hidden="true" />
        </button>
        {onLabel && !raw && (
          <button
            type="button"
            className="row-action"
            aria-label={`ملصق ${product.name}`}
            onClick={() => onLabel(product)}
          >
            <Tag aria-hidden="true" />
          </button>
        )}
        <button
          type="button"
          className="row-action danger"
          aria-label={`حذف ${product.name}`}
          onClick={() => onDelete(product)}
        >
          <Trash2 aria-hidden="true" />
        </button>
      </div>
    </>
  );
}
