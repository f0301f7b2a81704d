import type { FocusEvent, InputHTMLAttributes } from "react";
import { checkTypedNumber, type NumberBounds, typedReader } from "./typedNumber";
import { useTypedText } from "./useTypedText";

type NumberInputProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "type" | "min" | "max" | "step"
> &
  NumberBounds & {
    value: number;
    onValue: (value: number) => void;
    /** Asked at each keystroke: true drops it while the value is held elsewhere. */
    held?: () => boolean;
  };

function writeOut(value: number): string {
  return Number.isFinite(value) && value !== 0 ? String(value) : "";
}

/**
 * A number field that keeps the text as typed ("2." or "1.50" survive while typing) and reports
 * numbers. The text is read by the one typed-number reader (Arabic-Indic digits included; a
 * quantity's first "," is its decimal point), so it is a text field: the engine's number field hands the page nothing for digits it does not know.
 * Text that is no number or lies outside the bounds reports nothing, so the caller keeps its last
 * number, and the field says why under itself while it holds that text.
 */
export function NumberInput({
  value,
  onValue,
  min,
  max,
  whole,
  maxNote,
  quantity,
  onBlur,
  held,
  ...rest
}: NumberInputProps) {
  const read = typedReader(quantity);
  const field = useTypedText({
    value,
    onValue,
    write: writeOut,
    check: (text) => checkTypedNumber(text, { min, max, whole, maxNote, quantity }),
    says: (text) => (text.trim() === "" ? 0 : read(text)),
    writeOutOnLeave: false,
    held,
  });

  return (
    <>
      <input
        {...rest}
        type="text"
        inputMode={whole ? "numeric" : "decimal"}
        {...field.inputProps}
        onBlur={(event: FocusEvent<HTMLInputElement>) => {
          field.inputProps.onBlur();
          onBlur?.(event);
        }}
      />
      {field.note}
    </>
  );
}
