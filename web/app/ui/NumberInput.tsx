import { type ChangeEvent, type FormEvent, type InputHTMLAttributes, useState } from "react";

type NumberInputProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "type"
> & {
  value: number;
  onValue: (value: number) => void;
};

function writeOut(value: number): string {
  return Number.isFinite(value) && value !== 0 ? String(value) : "";
}

/** The number a typed text stands for: empty is 0; null when the text is not a number. */
export function readTypedNumber(text: string, badInput = false): number | null {
  if (badInput) return null;
  if (text.trim() === "") return 0;
  const number = Number(text);
  return Number.isFinite(number) ? number : null;
}

/**
 * A number field that keeps the text as typed ("2." or "1.50" survive while typing) and reports
 * numbers. Text that is no number is marked invalid and reports nothing, so the caller keeps
 * its last number instead of silently getting 0.
 */
export function NumberInput({ value, onValue, step, ...rest }: NumberInputProps) {
  const [text, setText] = useState(() => writeOut(value));
  const [invalid, setInvalid] = useState(false);

  const [shownValue, setShownValue] = useState(value);
  // A new value from the caller replaces the text only when it says another number.
  if (!Object.is(shownValue, value)) {
    setShownValue(value);
    if (readTypedNumber(text) !== value) {
      setText(writeOut(value));
      setInvalid(false);
    }
  }

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    setText(typed);
    const number = readTypedNumber(typed, event.target.validity?.badInput ?? false);
    setInvalid(number === null);
    if (number !== null) onValue(number);
  };

  // Unreadable text that leaves the value empty, as before, fires no change; the input event still tells.
  const onInput = (event: FormEvent<HTMLInputElement>) => {
    if (event.currentTarget.validity?.badInput) setInvalid(true);
  };

  return (
    <input
      {...rest}
      type="number"
      inputMode="decimal"
      step={step ?? "any"}
      value={text}
      aria-invalid={invalid ? true : rest["aria-invalid"]}
      onChange={onChange}
      onInput={onInput}
    />
  );
}
