// Picks a sellable product by name or code: the first 8 matches, Enter takes a single match.
import { type KeyboardEvent, useMemo, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { searchNeedle } from "../../domain/searchFold";
import { rowsMatching } from "../../domain/textSearch";
import { formatMoney } from "../format/format";
import { sellable } from "../pos/catalogue";

interface ProductPickerProps {
  products: readonly ProductRecord[];
  placeholder: string;
  onPick: (product: ProductRecord) => void;
}

const pickerText = (product: ProductRecord) => `${product.name} ${product.code ?? ""}`;

export function ProductPicker({ products, placeholder, onPick }: ProductPickerProps) {
  const [text, setText] = useState("");
  const matches = useMemo(() => {
    if (!searchNeedle(text)) return [];
    return rowsMatching(sellable(products), text, pickerText, undefined, 8);
  }, [products, text]);

  const pick = (product: ProductRecord) => {
    setText("");
    onPick(product);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (matches.length === 1) pick(matches[0]);
  };

  return (
    <div className="offer-picker">
      <input
        type="search"
        aria-label={placeholder}
        placeholder={placeholder}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {matches.length > 0 && (
        <div className="offer-picker-list">
          {matches.map((product) => (
            <button
              key={product.id}
              type="button"
              className="offer-pick"
              onClick={() => pick(product)}
            >
              <strong>{product.name}</strong>
              <span>{formatMoney(product.sell)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
