import { useEffect, type KeyboardEvent } from "react";
import { readTypedQuantity } from "../../domain/numbers";
import { checkTypedNumber, lineBounds } from "../ui/typedNumber";
import { useTypedText } from "../ui/useTypedText";
import { isMeasured } from "../../domain/measuredUnits";
import type { CartLine } from "./cartLines";
import { typedLineKey } from "./typedQuantities";

interface CartQtyFieldProps {
  line: CartLine;
  disabled: boolean;
  /** Asked at each keystroke: true while the cart is held by its work (the asker says so). */
  held: () => boolean;
  onQty: (qty: number) => void;
  onRemove: () => void;
  /** Told of a text that says no quantity yet (empty, "0.", refused) and when it is done, for the sale to wait. */
  noteTyping: (lineKey: string, name: string | null) => void;
}

function writeOut(qty: number): string {
  return Number.isFinite(qty) && qty !== 0 ? String(qty) : "";
}

/**
 * A cart line's quantity as the cashier types it, key by key. Each text that reads as a quantity
 * above 0 becomes the line's; any other (empty, "0", "0.", a refused text) leaves the line as it
 * is, shown as typed, until the typing is finished: on leaving the field or Enter, a 0 removes the
 * line, an empty field shows the line's quantity again, and a refused text the quantity in force.
 */
export function CartQtyField({
  line,
  disabled,
  held,
  onQty,
  onRemove,
  noteTyping,
}: CartQtyFieldProps) {
  const bounds = { ...lineBounds(line.qty, line.price).qty, whole: !isMeasured(line.unit) };
  const field = useTypedText({
    value: line.qty,
    onValue: (qty: number) => {
      if (qty > 0) onQty(qty);
    },
    write: writeOut,
    check: (text) => checkTypedNumber(text, bounds),
    says: (text) => (text.trim() === "" ? 0 : readTypedQuantity(text)),
    writeOutOnLeave: false,
    held,
  });
  const text = field.inputProps.value;
  const checked = checkTypedNumber(text, bounds);
  const unfinished = !("value" in checked) || checked.value <= 0;

  const lineKey = typedLineKey(line);
  useEffect(() => {
    if (!unfinished) return;
    noteTyping(lineKey, line.name);
    return () => noteTyping(lineKey, null);
  }, [unfinished, lineKey, line.name, noteTyping]);

  const finish = () => {
    if (text.trim() === "") field.show(writeOut(line.qty));
    else if ("value" in checked && checked.value <= 0) onRemove();
    else field.inputProps.onBlur();
  };

  return (
    <>
      <input
        aria-label={`كمية ${line.name}`}
        type="text"
        inputMode={bounds.whole ? "numeric" : "decimal"}
        disabled={disabled}
        {...field.inputProps}
        onBlur={finish}
        onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
          if (event.key === "Enter") finish();
        }}
      />
      {field.note}
    </>
  );
}
