// The amendment editor's product search: a click or the exact code adds a product to the lines.
import { Plus } from "lucide-react";
import { type KeyboardEvent, useMemo, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseInvoiceCode } from "../../domain/sales/invoiceCode";
import { rowsMatching } from "../../domain/textSearch";
import { formatMoney, formatNumber } from "../format/format";
import { productByCode, sellable } from "../pos/catalogue";
import type { Notify } from "./saveAmendment";

const SHOWN = 8;
export const AMENDMENT_OPEN_TEXT = "احفظ التعديل المفتوح أو ألغه أولًا";

interface ProductAdderProps {
  products: readonly ProductRecord[];
  onAdd: (product: ProductRecord) => void;
  notify: Notify;
}

const adderText = (product: ProductRecord) =>
  `${product.name} ${product.code ?? ""} ${product.category ?? ""}`;

export function matchingProducts(products: readonly ProductRecord[], text: string) {
  return rowsMatching(sellable(products), text, adderText, undefined, SHOWN);
}

export function ProductAdder({ products, onAdd, notify }: ProductAdderProps) {
  const [text, setText] = useState("");
  const results = useMemo(() => matchingProducts(products, text), [products, text]);

  const add = (product: ProductRecord) => {
    setText("");
    onAdd(product);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const product = productByCode(products, text);
    if (product) return add(product);
    if (parseInvoiceCode(text)) {
      setText("");
      notify(AMENDMENT_OPEN_TEXT, "err");
    }
  };

  return (
    <div className="amend-adder">
      <strong>إضافة صنف للفاتورة</strong>
      <input
        type="search"
        aria-label="بحث بالاسم أو الكود"
        placeholder="بحث بالاسم أو الكود"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {results.length === 0 ? (
        <div className="empty-state compact">لا أصناف مطابقة</div>
      ) : (
        <div className="amend-results">
          {results.map((product) => (
            <button
              key={product.id}
              type="button"
              className="amend-result"
              onClick={() => add(product)}
            >
              <span>
                <strong>{product.name}</strong>
                <small>
                  {product.code || "-"}
                  {" · "}
                  {formatNumber(product.qty)} {product.unit}
                </small>
              </span>
              <span>{formatMoney(product.sell)}</span>
              <Plus size={16} aria-hidden="true" />
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
