import { useEffect, useRef, useState } from "react";
import { businessDate } from "../../domain/dates";

/** How often an open page looks whether a new business day has begun. */
export const TODAY_CHECK_MS = 60_000;

/**
 * The business day now, kept current while the page stays open: a page left open past the day
 * start moves on to the new day instead of keeping yesterday.
 */
export function useBusinessToday(dayStart: number, now: () => Date = () => new Date()): string {
  const clock = useRef(now);
  clock.current = now;
  const [today, setToday] = useState(() => businessDate(now(), dayStart));
  useEffect(() => {
    const look = () => setToday(businessDate(clock.current(), dayStart));
    look();
    const timer = setInterval(look, TODAY_CHECK_MS);
    document.addEventListener("visibilitychange", look);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", look);
    };
  }, [dayStart]);
  return today;
}
