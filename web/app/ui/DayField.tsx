import { CalendarDays } from "lucide-react";
import { type KeyboardEvent, useRef, useState } from "react";
import { dayInSentence, dayText, readTypedDay } from "../../domain/typedDay";
import { DayCalendar } from "./DayCalendar";
import { type TypedAnswer, useTypedText } from "./useTypedText";

interface DayFieldProps {
  /** "YYYY-MM-DD", or "" for no day. */
  value: string;
  /** Called with "YYYY-MM-DD", or "" when the field is emptied and may be empty. */
  onValue: (day: string) => void;
  min?: string;
  max?: string;
  /** An emptied field is refused instead of reporting "". */
  required?: boolean;
  /** The shop's business day, marked as today on the calendar (the clock's day if absent). */
  today?: string;
  "aria-label"?: string;
}

// The words stand where their numbers go, year on the left: each left-to-right mark keeps the
// Arabic words from being turned around as one right-to-left run.
const PLACEHOLDER = "سنة\u200e/شهر\u200e/يوم";

function checkTypedDay(text: string, { min, max, required }: DayFieldProps): TypedAnswer<string> {
  if (text.trim() === "") return required ? { refusal: "التاريخ مطلوب" } : { value: "" };
  const day = readTypedDay(text);
  if (day === null) return { refusal: "ليس تاريخًا: السنة ثم الشهر ثم اليوم" };
  if (min && day < min) return { refusal: `قبل أول يوم مسموح (${dayInSentence(min)})` };
  if (max && day > max) return { refusal: `بعد آخر يوم مسموح (${dayInSentence(max)})` };
  return { value: day };
}

/**
 * A date field that shows and takes year/month/day ("2026/12/13") left to right, as the lists
 * write dates: the engine's own date field keeps the month-first order whatever the language, so
 * on this page a day could be read two ways. Typed text is read with Arabic-Indic digits; text
 * that is no day, or lies outside min/max, reports nothing and is refused under the field, so
 * the caller keeps its last day. A button beside it opens a month calendar.
 */
export function DayField(props: DayFieldProps) {
  const { value, onValue, min, max } = props;
  const [open, setOpen] = useState(false);
  const field = useRef<HTMLSpanElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const toggle = useRef<HTMLButtonElement>(null);

  // Leaving the field shows the day in force in the program's own form, so what is saved is
  // what is shown ("13/12/2026" becomes "2026/12/13"; a refused text gives way to the last day).
  const typed = useTypedText({
    value,
    onValue,
    write: dayText,
    check: (text) => checkTypedDay(text, props),
    says: (text) => readTypedDay(text) ?? "",
    writeOutOnLeave: true,
  });

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" && event.altKey) {
      event.preventDefault();
      setOpen(true);
    }
  };

  const pick = (day: string) => {
    typed.show(dayText(day));
    setOpen(false);
    onValue(day);
    input.current?.focus();
  };

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) toggle.current?.focus();
  };

  const label = props["aria-label"];
  return (
    <>
      <span ref={field} className="day-field">
        <input
          ref={input}
          type="text"
          dir="ltr"
          inputMode="numeric"
          autoComplete="off"
          placeholder={PLACEHOLDER}
          aria-label={label}
          {...typed.inputProps}
          onKeyDown={onKeyDown}
        />
        <button
          ref={toggle}
          type="button"
          className="day-field-open"
          aria-label={label ? `التقويم: ${label}` : "اختر من التقويم"}
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={() => setOpen(!open)}
        >
          <CalendarDays size={18} aria-hidden="true" />
        </button>
      </span>
      {typed.note}
      {open && (
        <DayCalendar
          anchor={field}
          toggle={toggle}
          value={value}
          min={min}
          max={max}
          today={props.today}
          onPick={pick}
          onClose={close}
        />
      )}
    </>
  );
}
