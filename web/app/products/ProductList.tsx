import { Search } from "lucide-react";
import { useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { ProductRow } from "./ProductRow";
import {
  expiringProducts,
  expiryHintText,
  makeToOrderLabel,
  searchProducts,
  zeroStockItems,
  zeroStockText,
} from "./productListing";

interface ProductListProps {
  products: ProductRecord[];
  restaurant: boolean;
  today: string;
  onEdit: (product: ProductRecord) => void;
  onDelete: (product: ProductRecord) => void;
  /** Opens the labels screen with the product chosen; shops only. */
  onLabel?: (product: ProductRecord) => void;
  onMakeToOrder: (items: ProductRecord[]) => void;
}

export function ProductList({
  products,
  restaurant,
  today,
  onEdit,
  onDelete,
  onLabel,
  onMakeToOrder,
}: ProductListProps) {
  const [query, setQuery] = useState("");
  const [expiringOnly, setExpiringOnly] = useState(false);

  const expiring = expiringProducts(products, today);
  const zeroStock = restaurant ? zeroStockItems(products) : [];
  const shown = searchProducts(expiringOnly ? expiring : products, query);

  return (
    <section className="panel product-list-panel">
      <label className="product-search">
        <Search size={18} aria-hidden="true" />
        <input
          type="search"
          value={query}
          placeholder={restaurant ? "بحث بالاسم..." : "بحث بالاسم أو الكود..."}
          onChange={(event) => setQuery(event.target.value)}
        />
      </label>

      {(expiringOnly || expiring.length > 0) && (
        <div className="stock-hint" role="note">
          <span>
            {expiringOnly && expiring.length === 0
              ? "لا شيء انتهت صلاحيته أو قربت"
              : expiryHintText(expiring, today)}
          </span>
          <button
            type="button"
            className="secondary-button"
            onClick={() => setExpiringOnly(!expiringOnly)}
          >
            {expiringOnly ? "كل الأصناف" : "اعرضها"}
          </button>
        </div>
      )}

      {zeroStock.length > 0 && (
        <div className="stock-hint zero-stock-hint" role="note">
          <span>{zeroStockText(zeroStock.length)}</span>
          <button
            type="button"
            className="secondary-button"
            onClick={() => onMakeToOrder(zeroStock)}
          >
            {makeToOrderLabel(zeroStock.length)}
          </button>
        </div>
      )}

      {products.length === 0 ? (
        <div className="empty-state">{restaurant ? "لا توجد أصناف بعد" : "لا توجد منتجات"}</div>
      ) : (
        <ul className="product-list">
          {shown.map((product) => (
            <ProductRow
              key={product.id}
              product={product}
              restaurant={restaurant}
              today={today}
              onEdit={onEdit}
              onDelete={onDelete}
              onLabel={onLabel}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
