import { ChevronLeft, ChevronRight } from "lucide-react";
import {
  type KeyboardEvent,
  type RefObject,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import { createPortal } from "react-dom";
import { localDateKey, parseDay } from "../../domain/dates";
import {
  addDays,
  addMonths,
  dayName,
  monthEndOf,
  monthStartOf,
  monthTitle,
  monthWeeks,
  WEEKDAYS,
} from "./calendarMonth";
import { useEscapeLayer } from "./useEscapeLayer";

interface DayCalendarProps {
  /** The field the sheet opens under. */
  anchor: RefObject<HTMLElement | null>;
  /** The button that opens and closes the sheet: a press on it is no press outside. */
  toggle: RefObject<HTMLElement | null>;
  /** The day in force, or "". */
  value: string;
  min?: string;
  max?: string;
  /** The day marked as today: before the business day's start it is still yesterday. */
  today?: string;
  onPick: (day: string) => void;
  onClose: (returnFocus: boolean) => void;
}

const GAP = 4;
const MARGIN = 8;

// Arrow keys follow the right-to-left sheet: the day to the left is the next one.
const KEY_STEPS: Record<string, (day: string) => string> = {
  ArrowLeft: (day) => addDays(day, 1),
  ArrowRight: (day) => addDays(day, -1),
  ArrowDown: (day) => addDays(day, 7),
  ArrowUp: (day) => addDays(day, -7),
  PageDown: (day) => addMonths(day, 1),
  PageUp: (day) => addMonths(day, -1),
};

function within(day: string, min?: string, max?: string): string {
  if (min && day < min) return min;
  if (max && day > max) return max;
  return day;
}

/** Under the field, or above it when the window has no room below; always inside the window. */
function place(sheet: HTMLElement, anchor: HTMLElement): void {
  const field = anchor.getBoundingClientRect();
  const width = sheet.offsetWidth;
  const height = sheet.offsetHeight;
  const below = field.bottom + GAP;
  const top =
    below + height <= window.innerHeight - MARGIN || field.top - GAP - height < MARGIN
      ? below
      : field.top - GAP - height;
  // The sheet's right edge meets the field's, as the page reads from the right.
  const left = Math.min(
    Math.max(field.right - width, MARGIN),
    Math.max(window.innerWidth - width - MARGIN, MARGIN),
  );
  sheet.style.top = `${Math.max(top, MARGIN)}px`;
  sheet.style.left = `${left}px`;
}

/**
 * The month sheet of a date field, drawn over the page (a dialog or a table would clip it).
 * Saturday-first weeks, today marked, days outside min/max not offered; the arrows move the
 * focused day, Page Up/Down the month; Escape and a press outside close it.
 */
export function DayCalendar({
  anchor,
  toggle,
  value,
  min,
  max,
  today: shopToday,
  onPick,
  onClose,
}: DayCalendarProps) {
  const today = shopToday ?? localDateKey(new Date());
  const [cursor, setCursor] = useState(() =>
    within(parseDay(value) === null ? today : value, min, max),
  );
  // Set when the focused day moved by keys (and on opening), so focus follows it.
  const focusCursor = useRef(true);
  const sheet = useRef<HTMLDivElement>(null);
  useEscapeLayer(sheet, () => onClose(true));

  const reposition = () => {
    if (sheet.current && anchor.current) place(sheet.current, anchor.current);
  };
  // A month of six weeks is taller than one of five: placed again at every drawing.
  useLayoutEffect(reposition);
  useLayoutEffect(() => {
    window.addEventListener("resize", reposition);
    window.addEventListener("scroll", reposition, true);
    return () => {
      window.removeEventListener("resize", reposition);
      window.removeEventListener("scroll", reposition, true);
    };
  }, []);

  useEffect(() => {
    const pressOutside = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (sheet.current?.contains(target) || toggle.current?.contains(target)) return;
      onClose(false);
    };
    document.addEventListener("pointerdown", pressOutside, true);
    return () => document.removeEventListener("pointerdown", pressOutside, true);
  }, [toggle, onClose]);

  useEffect(() => {
    if (!focusCursor.current) return;
    focusCursor.current = false;
    sheet.current
      ?.querySelector<HTMLButtonElement>(".day-calendar-day[tabindex='0']")
      ?.focus({ preventScroll: true });
  }, [cursor]);

  const offered = (day: string) => (!min || day >= min) && (!max || day <= max);
  const previousMonth = monthStartOf(addMonths(cursor, -1));
  const nextMonth = monthStartOf(addMonths(cursor, 1));
  const canGoBack = !min || monthEndOf(previousMonth) >= min;
  const canGoOn = !max || nextMonth <= max;

  const onGridKey = (event: KeyboardEvent<HTMLTableElement>) => {
    const step = KEY_STEPS[event.key];
    if (!step) return;
    event.preventDefault();
    const next = within(step(cursor), min, max);
    if (next === cursor) return;
    focusCursor.current = true;
    setCursor(next);
  };

  // Tab goes round the sheet's own buttons: it stands outside the page's order.
  const onSheetKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Tab") return;
    const stops = [
      ...sheet.current!.querySelectorAll<HTMLButtonElement>("button:not([disabled])"),
    ].filter((button) => button.tabIndex >= 0);
    const at = stops.indexOf(document.activeElement as HTMLButtonElement);
    const next = (at + (event.shiftKey ? -1 : 1) + stops.length) % stops.length;
    event.preventDefault();
    stops[next]?.focus();
  };

  return createPortal(
    <div
      ref={sheet}
      className="day-calendar"
      role="dialog"
      aria-label="التقويم"
      dir="rtl"
      onKeyDown={onSheetKey}
    >
      <div className="day-calendar-head">
        <button
          type="button"
          aria-label="الشهر السابق"
          disabled={!canGoBack}
          onClick={() => setCursor(within(addMonths(cursor, -1), min, max))}
        >
          <ChevronRight size={18} aria-hidden="true" />
        </button>
        <strong aria-live="polite">{monthTitle(cursor)}</strong>
        <button
          type="button"
          aria-label="الشهر التالي"
          disabled={!canGoOn}
          onClick={() => setCursor(within(addMonths(cursor, 1), min, max))}
        >
          <ChevronLeft size={18} aria-hidden="true" />
        </button>
      </div>
      <table className="day-calendar-grid" role="grid" onKeyDown={onGridKey}>
        <thead>
          <tr>
            {WEEKDAYS.map(({ initial, name }) => (
              <th key={name} scope="col" abbr={name} title={name}>
                {initial}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(cursor).map((week) => (
            <tr key={week.find(Boolean)}>
              {week.map((day, place) =>
                day === null ? (
                  <td key={place} />
                ) : (
                  <td key={day}>
                    <button
                      type="button"
                      className={
                        "day-calendar-day" +
                        (day === today ? " is-today" : "") +
                        (day === value ? " is-chosen" : "")
                      }
                      tabIndex={day === cursor ? 0 : -1}
                      aria-label={dayName(day)}
                      aria-pressed={day === value}
                      aria-current={day === today ? "date" : undefined}
                      aria-disabled={offered(day) ? undefined : true}
                      onClick={() => {
                        if (offered(day)) onPick(day);
                      }}
                    >
                      {Number(day.slice(8))}
                    </button>
                  </td>
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>,
    document.body,
  );
}
