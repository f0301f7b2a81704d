import { type RefObject, useEffect, useState } from "react";

/** True while at least 90 % of the element is in view; true where visibility cannot be watched. */
export function useMostlyVisible(element: RefObject<HTMLElement | null>): boolean {
  const [visible, setVisible] = useState(true);
  useEffect(() => {
    const target = element.current;
    if (!target || typeof IntersectionObserver !== "function") return;
    const observer = new IntersectionObserver(
      ([entry]) => setVisible(entry.intersectionRatio >= 0.9),
      { threshold: [0, 0.9, 1] },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [element]);
  return visible;
}
