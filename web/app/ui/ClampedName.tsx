// A name typed by people, which may run to thousands of letters, shown in a few lines so what
// follows it stays in sight; when it is cut, a tap shows the whole of it and another folds it.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { cutToCodePoints } from "../../domain/text";
import "./clampedName.css";

/**
 * Letters a folded name draws: more than three lines hold on the widest card, and few enough to
 * lay out at once. A browser lays out a whole name even where it shows three lines, and one word
 * of 10,000 joined letters can hold a tablet's page for most of a minute.
 */
export const FOLDED_LETTERS = 300;

/** The beginning of a name that a folded view draws, "…" after it when the name goes on. */
export function foldedName(text: string): string {
  if (text.length <= FOLDED_LETTERS) return text;
  // Cut from a slice: the grapheme split of a long name costs as much as the name.
  return cutToCodePoints(text.slice(0, 2 * FOLDED_LETTERS + 8), FOLDED_LETTERS) + "…";
}

interface ClampedNameProps {
  text: string;
  className?: string;
  /** The element, so the pages' own styles and readers find it as before. */
  as?: "b" | "strong";
}

export function ClampedName({ text, className, as: Tag = "b" }: ClampedNameProps) {
  const ref = useRef<HTMLElement>(null);
  const [cut, setCut] = useState(false);
  const [open, setOpen] = useState(false);

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || open) return;
    const measure = () => setCut(element.scrollHeight > element.clientHeight + 1);
    // Measured when the browser lays the name out (and again when the card or the phone turns):
    // reading it at once would lay out a long board's every card, those off screen too.
    if (typeof ResizeObserver !== "function") {
      measure();
      return;
    }
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [text, open]);

  const toggle = () => setOpen((was) => !was);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    event.stopPropagation();
    toggle();
  };
  const shown = open ? text : foldedName(text);
  const expandable = cut || open || shown !== text;
  return (
    <Tag
      ref={ref}
      className={`clamped-name${open ? " clamped-name-open" : ""}${className ? ` ${className}` : ""}`}
      {...(expandable
        ? { role: "button", tabIndex: 0, "aria-expanded": open, onClick: toggle, onKeyDown }
        : {})}
    >
      {shown}
    </Tag>
  );
}
