import { Search } from "lucide-react";
import { useMemo } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { useSearchTexts } from "../ui/useSearchTexts";
import { WindowedList } from "../ui/WindowedList";
import { ProductRow } from "./ProductRow";
import {
  expiringProducts,
  expiryHintText,
  makeToOrderLabel,
  productSearchText,
  searchProducts,
  zeroStockItems,
  zeroStockText,
} from "./productListing";

/** The list's search and filter, kept by the page while a product is edited. */
export interface ProductListView {
  query: string;
  expiringOnly: boolean;
}

interface ProductListProps {
  products: ProductRecord[];
  restaurant: boolean;
  today: string;
  view: ProductListView;
  onView: (view: ProductListView) => void;
  onEdit: (product: ProductRecord) => void;
  onDelete: (product: ProductRecord) => void;
  /** Opens the labels screen with the product chosen; shops only. */
  onLabel?: (product: ProductRecord) => void;
  onMakeToOrder: (items: ProductRecord[]) => void;
}

const productKey = (product: ProductRecord) => product.id;
// A row with its picture, its name and two lines of facts, as drawn at the usual widths (84.5 px):
// whole pixels, since a half-pixel row height left End short of the last row.
const PRODUCT_ROW_PX = 85;

export function ProductList({
  products,
  restaurant,
  today,
  view,
  onView,
  onEdit,
  onDelete,
  onLabel,
  onMakeToOrder,
}: ProductListProps) {
  const { query, expiringOnly } = view;
  const expiring = useMemo(() => expiringProducts(products, today), [products, today]);
  const listed = expiringOnly ? expiring : products;
  const texts = useSearchTexts(listed, productSearchText);
  const zeroStock = useMemo(
    () => (restaurant ? zeroStockItems(products) : []),
    [products, restaurant],
  );
  const shown = useMemo(() => searchProducts(listed, query, texts), [listed, query, texts]);

  return (
    <section className="panel product-list-panel">
      <label className="product-search">
        <Search size={18} aria-hidden="true" />
        <input
          type="search"
          value={query}
          placeholder={restaurant ? "بحث بالاسم..." : "بحث بالاسم أو الكود..."}
          onChange={(event) => onView({ ...view, query: event.target.value })}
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
            onClick={() => onView({ ...view, expiringOnly: !expiringOnly })}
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
        <WindowedList
          items={shown}
          itemKey={productKey}
          rowHeight={PRODUCT_ROW_PX}
          label={restaurant ? "الأصناف" : "المنتجات"}
          className="product-list"
          rowClassName="product-row"
          resetKey={`${query}\n${expiringOnly}`}
          renderRow={(product) => (
            <ProductRow
              product={product}
              restaurant={restaurant}
              today={today}
              onEdit={onEdit}
              onDelete={onDelete}
              onLabel={onLabel}
            />
          )}
        />
      )}
    </section>
  );
}
