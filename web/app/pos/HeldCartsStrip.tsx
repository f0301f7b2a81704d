// "زبائن بالانتظار": one button per parked order, with a × to discard it.
import { X } from "lucide-react";
import { formatMoney } from "../format/format";
import { type HeldCartEntry, heldItemsText } from "./heldCarts";

interface HeldCartsStripProps {
  held: HeldCartEntry[];
  onResume: (entry: HeldCartEntry) => void;
  onDiscard: (entry: HeldCartEntry) => void;
}

export function HeldCartsStrip({ held, onResume, onDiscard }: HeldCartsStripProps) {
  if (held.length === 0) return null;
  return (
    <div className="pos-strip" role="group" aria-label="زبائن بالانتظار">
      <strong className="pos-strip-title">زبائن بالانتظار</strong>
      <div className="pos-strip-items">
        {held.map((entry) => {
          const items = heldItemsText(entry);
          const label = entry.label || "زبون";
          return (
            <div key={entry.id} className="pos-held">
              <button
                type="button"
                className="pos-table-pick"
                title={items.all}
                onClick={() => onResume(entry)}
              >
                <strong>{label}</strong>
                <span>{formatMoney(entry.total)}</span>
                <small>{items.text}</small>
              </button>
              <button
                type="button"
                className="icon-button pos-table-cancel"
                aria-label={`حذف ${label}`}
                onClick={() => onDiscard(entry)}
              >
                <X size={14} aria-hidden="true" />
              </button>
            </div>
          );
        })}
      </div>
    </div>
  );
}
