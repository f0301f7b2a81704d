import { readTypedTime } from "../../domain/typedTime";
import { useTypedText } from "./useTypedText";

interface TimeFieldProps {
  /** "HH:MM" (24-hour), or "" for no time. */
  value: string;
  /** Called with "HH:MM", or "" when the field is emptied. */
  onValue: (time: string) => void;
  "aria-label"?: string;
}

// The words stand where their numbers go, hour on the left: the left-to-right mark keeps the
// Arabic words from being turned around as one right-to-left run. No digits, so an empty field
// never reads as a time already set.
const PLACEHOLDER = "ساعة\u200e:دقيقة";
const REFUSAL = "ليس وقتًا: الساعة ثم الدقيقة، من 00:00 إلى 23:59";

/**
 * A time-of-day field in the program's 24-hour "HH:MM", left to right: the engine's own time
 * field draws a grey sample time when empty and takes its hour form from the engine. Typed text
 * is read with Arabic-Indic digits; text that is no time reports nothing and is refused under
 * the field, so the caller keeps its last time.
 */
export function TimeField({ value, onValue, "aria-label": label }: TimeFieldProps) {
  // Leaving the field shows the time in force as it is kept ("7:5" becomes "07:05"; a refused
  // text gives way to the last time), so what is saved is what is shown.
  const field = useTypedText({
    value,
    onValue,
    write: (time) => time,
    check: (text) => {
      if (text.trim() === "") return { value: "" };
      const time = readTypedTime(text);
      return time === null ? { refusal: REFUSAL } : { value: time };
    },
    says: (text) => readTypedTime(text) ?? "",
    writeOutOnLeave: true,
  });

  return (
    <>
      <input
        type="text"
        className="time-field"
        dir="ltr"
        // A decimal pad: where it has no colon, its decimal mark separates hour and minute.
        inputMode="decimal"
        autoComplete="off"
        placeholder={PLACEHOLDER}
        aria-label={label}
        {...field.inputProps}
      />
      {field.note}
    </>
  );
}
