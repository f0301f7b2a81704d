// The words a report is titled with: its period's dates, and how it stands to today.
import { parseDay } from "../dates";
import type { ReportPeriod } from "./periods";

interface PeriodView {
  period: ReportPeriod;
  from_day: string;
  to_day: string;
  today: string;
  current: boolean;
}

const DAY_MS = 86_400_000;

function format(day: string, options: Intl.DateTimeFormatOptions): string {
  return new Intl.DateTimeFormat("ar-u-nu-latn", { ...options, timeZone: "UTC" }).format(
    new Date(parseDay(day) ?? Number.NaN),
  );
}

const yearOf = (day: string) => day.slice(0, 4);
const withYear = (text: string, day: string, today: string) =>
  yearOf(day) === yearOf(today) ? text : `${text} ${yearOf(day)}`;

export function periodTitle(view: PeriodView): string {
  const { from_day: from, to_day: to, today } = view;
  if (view.period === "month") return format(from, { month: "long", year: "numeric" });
  if (view.period === "day")
    return withYear(
      format(from, { weekday: "long", day: "numeric", month: "long" }).replace("،", ""),
      from,
      today,
    );
  const sameMonth = from.slice(0, 7) === to.slice(0, 7);
  const first = sameMonth
    ? format(from, { day: "numeric" })
    : yearOf(from) === yearOf(to)
      ? format(from, { day: "numeric", month: "long" })
      : withYear(format(from, { day: "numeric", month: "long" }), from, today);
  return `${first} – ${withYear(format(to, { day: "numeric", month: "long" }), to, today)}`;
}

const CURRENT = { day: "اليوم", week: "هذا الأسبوع", month: "هذا الشهر" } as const;

export function relativePeriodLabel(view: PeriodView): string {
  if (view.current) return CURRENT[view.period];
  const n = Math.round(((parseDay(view.today) ?? 0) - (parseDay(view.from_day) ?? 0)) / DAY_MS);
  if (view.period === "day") return n === 1 ? "أمس" : "";
  if (view.period === "week") return n >= 7 && n < 14 ? "الأسبوع الماضي" : "";
  const today = new Date(parseDay(view.today) ?? 0);
  const monthBefore = new Date(0);
  monthBefore.setUTCFullYear(today.getUTCFullYear(), today.getUTCMonth() - 1, 1);
  return view.from_day === monthBefore.toISOString().slice(0, 10) ? "الشهر الماضي" : "";
}

export function previousPeriodLabel(view: Pick<PeriodView, "period" | "current">): string {
  const labels = {
    day: ["أمس", "اليوم السابق"],
    week: ["الأسبوع الماضي", "الأسبوع السابق"],
    month: ["الشهر الماضي", "الشهر السابق"],
  } as const;
  return labels[view.period][view.current ? 0 : 1];
}
