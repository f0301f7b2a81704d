import { Minus, Plus, X } from "lucide-react";
import { round2 } from "../../domain/money";
import { formatMoney } from "../format/format";
import { splitModifiers } from "../shared/modifiers";
import { isMeasured } from "../../domain/measuredUnits";
import { perUnitLabel } from "../../domain/recipes/recipeEntry";
import type { CartLine } from "./cartLines";
import { CartQtyField } from "./CartQtyField";

interface CartLineRowProps {
  line: CartLine;
  onQty: (qty: number) => void;
  onRemove: () => void;
  /** Where the quantity field tells of a text that is no quantity yet; none for a line kept meanwhile. */
  noteTyping?: (lineKey: string, name: string | null) => void;
  /** Restaurant lines with an unsent part get a kitchen note. */
  onNote?: () => void;
  /**
   * Drawn locked while the screen shows its cart's work. A press of a pay button draws nothing
   * here (the page is the sale's until its call is out): the cart refuses changes from the press
   * on, and the quantity field asks `held` at each keystroke.
   */
  locked: boolean;
  held: () => boolean;
  /** A line tapped meanwhile, for what follows the answer; it waits locked. */
  next?: boolean;
}

const ignoreTyping = () => undefined;

// A weighed or measured line is priced per kilo or litre; a counted one per piece of its unit.
const perUnitWord = (unit: string) => (isMeasured(unit) ? perUnitLabel(unit) : "للوحدة");

export function CartLineRow({
  line,
  onQty,
  onRemove,
  noteTyping,
  onNote,
  locked: drawnLocked,
  held,
  next = false,
}: CartLineRowProps) {
  const locked = drawnLocked || next;
  const { extras, note } = splitModifiers(line.modifiers);
  return (
    <div className={next ? "pos-ln pos-ln-next" : "pos-ln"}>
      <div className="pos-ln-text">
        <strong>{line.name}</strong>
        <small>{extras || `${formatMoney(line.price)} ${perUnitWord(line.unit)}`}</small>
        {note && <small className="pos-ln-note">ملاحظة: {note}</small>}
      </div>
      <div className="pos-ln-qty">
        {!isMeasured(line.unit) && (
          <button
            type="button"
            className="icon-button"
            aria-label={`أنقص ${line.name}`}
            disabled={locked}
            onClick={() => onQty(line.qty - 1)}
          >
            <Minus size={16} aria-hidden="true" />
          </button>
        )}
        <CartQtyField
          line={line}
          disabled={locked}
          held={held}
          onQty={onQty}
          onRemove={onRemove}
          noteTyping={noteTyping ?? ignoreTyping}
        />
        {!isMeasured(line.unit) && (
          <button
            type="button"
            className="icon-button"
            aria-label={`زد ${line.name}`}
            disabled={locked}
            onClick={() => onQty(line.qty + 1)}
          >
            <Plus size={16} aria-hidden="true" />
          </button>
        )}
      </div>
      <strong className="pos-ln-total">{formatMoney(round2(line.price * line.qty))}</strong>
      {onNote && (
        <button
          type="button"
          className="row-action pos-ln-note-button"
          disabled={locked}
          onClick={onNote}
        >
          ملاحظة
        </button>
      )}
      <button
        type="button"
        className="icon-button pos-ln-remove"
        aria-label={`احذف ${line.name}`}
        disabled={locked}
        onClick={onRemove}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
