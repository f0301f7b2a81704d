import { readDayField } from "../../domain/ledger/accountsPeriod";
import { DAY_FIELD } from "../ui/dayField";

interface DayInputProps {
  label: string;
  value: string;
  today: string;
  /** The day read from the control, never after today; null when blank or not a day. */
  onDay: (day: string | null) => void;
}

/** A date field whose answer is always a YYYY-MM-DD day no later than today, or nothing. */
export function DayInput({ label, value, today, onDay }: DayInputProps) {
  return (
    <label className="day-input">
      {label}
      <input
        type="date"
        {...DAY_FIELD}
        max={today}
        value={value}
        onChange={(event) => onDay(readDayField(event.target.value, today))}
      />
    </label>
  );
}
