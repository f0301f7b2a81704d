import {
  type ChangeEvent,
  type FocusEvent,
  type InputHTMLAttributes,
  useId,
  useState,
} from "react";
import { readTypedNumber } from "../../domain/numbers";
import { checkTypedNumber, type NumberBounds } from "./typedNumber";

type NumberInputProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "type" | "min" | "max" | "step"
> &
  NumberBounds & {
    value: number;
    onValue: (value: number) => void;
  };

function writeOut(value: number): string {
  return Number.isFinite(value) && value !== 0 ? String(value) : "";
}

/**
 * A number field that keeps the text as typed ("2." or "1.50" survive while typing) and reports
 * numbers. The text is read by the one typed-number reader (Arabic-Indic digits included), so it
 * is a text field: the engine's number field hands the page nothing for digits it does not know.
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
  onBlur,
  ...rest
}: NumberInputProps) {
  const [text, setText] = useState(() => writeOut(value));
  const [refusal, setRefusal] = useState<string | null>(null);
  const noteId = useId();

  const [shownValue, setShownValue] = useState(value);
  // A new value from the caller replaces the text only when it says another number.
  if (!Object.is(shownValue, value)) {
    setShownValue(value);
    const typed = text.trim() === "" ? 0 : readTypedNumber(text);
    if (typed !== value) {
      setText(writeOut(value));
      setRefusal(null);
    }
  }

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    setText(typed);
    const checked = checkTypedNumber(typed, { min, max, whole, maxNote });
    if ("refusal" in checked) {
      setRefusal(checked.refusal);
      return;
    }
    setRefusal(null);
    onValue(checked.value);
  };

  // Leaving a refused text shows the number in force again, so what is saved is what is shown.
  const leave = (event: FocusEvent<HTMLInputElement>) => {
    if (refusal !== null) {
      setText(writeOut(value));
      setRefusal(null);
    }
    onBlur?.(event);
  };

  return (
    <>
      <input
        {...rest}
        type="text"
        inputMode={whole ? "numeric" : "decimal"}
        value={text}
        aria-invalid={refusal !== null ? true : rest["aria-invalid"]}
        aria-describedby={refusal !== null ? noteId : rest["aria-describedby"]}
        onChange={onChange}
        onBlur={leave}
      />
      {refusal !== null && (
        <small id={noteId} className="field-refusal" role="alert">
          {refusal}
        </small>
      )}
    </>
  );
}
