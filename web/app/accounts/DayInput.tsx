import { readDayField } from "../../domain/ledger/accountsPeriod";
import { DayField } from "../ui/DayField";

interface DayInputProps {
  label: string;
  value: string;
  today: string;
  /** Emptying the field is refused under it (the caller keeps its day). */
  required?: boolean;
  /** The day read from the control, never after today; null when blank or not a day. */
  onDay: (day: string | null) => void;
}

/** A date field whose answer is always a YYYY-MM-DD day no later than today, or nothing. */
export function DayInput({ label, value, today, required, onDay }: DayInputProps) {
  return (
    <label className="day-input">
      {label}
      <DayField
        required={required}
        max={today}
        today={today}
        value={value}
        onValue={(day) => onDay(readDayField(day, today))}
      />
    </label>
  );
}
