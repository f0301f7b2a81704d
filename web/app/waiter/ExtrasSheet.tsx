// Choosing the extras of a product before it goes into the draft.
import { useState } from "react";
import { formatMoney } from "../format/format";
import { BottomSheet } from "./BottomSheet";
import type { MenuProduct } from "./waiterDraft";

interface ExtrasSheetProps {
  product: MenuProduct;
  onAdd(chosen: string[]): void;
  onClose(): void;
}

export function ExtrasSheet({ product, onAdd, onClose }: ExtrasSheetProps) {
  const [chosen, setChosen] = useState<string[]>([]);
  const toggle = (id: string) =>
    setChosen((now) => (now.includes(id) ? now.filter((c) => c !== id) : [...now, id]));
  return (
    <BottomSheet label={`إضافات ${product.name}`} onClose={onClose}>
      <div className="wtr-extras">
        {(product.modifiers ?? []).map((extra, index) => (
          <button
            key={extra.id}
            type="button"
            // As in the till's extras pick, the first extra has the focus.
            data-autofocus={index === 0 ? true : undefined}
            className="wtr-extra"
            aria-pressed={chosen.includes(extra.id)}
            onClick={() => toggle(extra.id)}
          >
            <span>{extra.name}</span>
            <span>+{formatMoney(extra.price)}</span>
          </button>
        ))}
      </div>
      <button
        type="button"
        className="wtr-primary"
        onClick={() => {
          onAdd(chosen);
          onClose();
        }}
      >
        {chosen.length > 0 ? "أضف للطلب" : "بدون إضافات"}
      </button>
    </BottomSheet>
  );
}
