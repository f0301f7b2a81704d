import { type KeyboardEvent, type ReactNode, useEffect, useRef, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { formatMoney } from "../format/format";
import { offeredProducts, productForEnter } from "./panelLines";
import type { SuppliedProduct } from "./useSuppliedProducts";

interface ProductSearchProps {
  label: string;
  products: readonly ProductRecord[];
  supplied: readonly SuppliedProduct[];
  notify: (text: string, type?: "ok" | "err") => void;
  onAdd: (product: ProductRecord) => void;
  /** Shown while the search offers nothing. */
  whenEmpty?: ReactNode;
}

/** Name or barcode; a scanner that types and presses Enter adds the scanned product. */
export function ProductSearch({
  label,
  products,
  supplied,
  notify,
  onAdd,
  whenEmpty,
}: ProductSearchProps) {
  const [search, setSearch] = useState("");
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const offered = offeredProducts(products, search);

  const add = (product: ProductRecord) => {
    onAdd(product);
    setSearch("");
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const found = productForEnter(products, search);
    if ("problem" in found) notify(found.problem, "err");
    else add(found.product);
  };

  return (
    <div className="product-search-panel">
      <label>
        {label}
        <input
          ref={input}
          value={search}
          placeholder="اكتب أو امسح الباركود ثم Enter"
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </label>
      {offered.length > 0 ? (
        <div className="ptab2 offered-products">
          {offered.map((product) => {
            const last = supplied.find((p) => p.product_id === product.id);
            return (
              <button key={product.id} type="button" className="chip" onClick={() => add(product)}>
                {product.name}
                {last && <small> آخر سعر {formatMoney(last.last_cost)}</small>}
              </button>
            );
          })}
        </div>
      ) : (
        whenEmpty
      )}
    </div>
  );
}
