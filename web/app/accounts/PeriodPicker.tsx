import type { PeriodKind } from "../../domain/ledger/accountsPeriod";
import { ChoiceChips } from "../ui/ChoiceChips";
import { DayInput } from "./DayInput";

export interface PeriodChoice {
  kind: PeriodKind;
  from: string;
  to: string;
}

interface PeriodPickerProps {
  period: PeriodChoice;
  today: string;
  onChange: (period: PeriodChoice) => void;
}

export function PeriodPicker({ period, today, onChange }: PeriodPickerProps) {
  return (
    <div className="period-picker">
      <ChoiceChips
        label="الفترة"
        value={period.kind}
        onChange={(kind) => onChange({ ...period, kind })}
        options={[
          ["month", "هذا الشهر"],
          ["last", "الشهر الماضي"],
          ["all", "كل المدة"],
          ["custom", "من تاريخ إلى تاريخ"],
        ]}
      />
      {period.kind === "custom" && (
        <div className="period-days">
          <DayInput
            label="من"
            value={period.from}
            today={today}
            onDay={(day) => onChange({ ...period, from: day ?? "" })}
          />
          <DayInput
            label="إلى"
            value={period.to}
            today={today}
            onDay={(day) => onChange({ ...period, to: day ?? "" })}
          />
        </div>
      )}
    </div>
  );
}
