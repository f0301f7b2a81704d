// "زبائن بالانتظار": one button per parked order, with a × to discard it.
import { X } from "lucide-react";
import { useState } from "react";
import { formatMoney } from "../format/format";
import { type HeldCartEntry, heldItemsText } from "./heldCarts";

interface HeldCartsStripProps {
  held: HeldCartEntry[];
  onResume: (entry: HeldCartEntry) => void;
  onDiscard: (entry: HeldCartEntry) => void;
}

const TIP_ID = "pos-held-tip";

export function HeldCartsStrip({ held, onResume, onDiscard }: HeldCartsStripProps) {
  // The entry whose items show in the tooltip. The engine's own tooltip (a title) stays on
  // screen over the cart once its entry is gone under a still pointer; this one goes with it.
  const [pointed, setPointed] = useState<string | null>(null);
  if (held.length === 0) return null;
  const tipped = held.find((entry) => entry.id === pointed);
  return (
    <div className="pos-strip" role="group" aria-label="زبائن بالانتظار">
      <strong className="pos-strip-title">زبائن بالانتظار</strong>
      <div className="pos-strip-items">
        {held.map((entry) => {
          const items = heldItemsText(entry);
          const label = entry.label || "زبون";
          const point = () => setPointed(entry.id);
          const leave = () => setPointed((current) => (current === entry.id ? null : current));
          return (
            <div key={entry.id} className="pos-held">
              <button
                type="button"
                className="pos-table-pick"
                aria-describedby={tipped === entry ? TIP_ID : undefined}
                onMouseEnter={point}
                onMouseLeave={leave}
                onFocus={point}
                onBlur={leave}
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
      {tipped && (
        <div id={TIP_ID} className="pos-held-tip" role="tooltip">
          {heldItemsText(tipped).all}
        </div>
      )}
    </div>
  );
}
