import type { KeyboardEvent } from "react";

/** The arrow keys that step through a group, by the direction the page is written in. */
function stepOf(event: KeyboardEvent<HTMLElement>): number {
  const rtl = getComputedStyle(event.currentTarget).direction === "rtl";
  switch (event.key) {
    case "ArrowDown":
      return 1;
    case "ArrowUp":
      return -1;
    case "ArrowLeft":
      return rtl ? 1 : -1;
    case "ArrowRight":
      return rtl ? -1 : 1;
    default:
      return 0;
  }
}

/**
 * A radio group drawn as chips: one value of a few, each with its text. It is one Tab stop (the
 * chosen chip); the arrow keys choose the next or previous one, Home and End the first and last.
 */
export function ChoiceChips<T extends string>(props: {
  label?: string;
  value: T;
  options: ReadonlyArray<readonly [T, string]>;
  onChange: (value: T) => void;
  /** Values that may not be chosen now show disabled. */
  enabled?: (value: T) => boolean;
  className?: string;
}) {
  const usable = props.options
    .map(([value]) => value)
    .filter((value) => (props.enabled ? props.enabled(value) : true));
  const stop = usable.includes(props.value) ? props.value : usable[0];
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.altKey || event.metaKey || usable.length === 0) return;
    const at = usable.indexOf(stop);
    let next: number;
    if (event.key === "Home") next = 0;
    else if (event.key === "End") next = usable.length - 1;
    else {
      const step = stepOf(event);
      if (step === 0) return;
      next = (at + step + usable.length) % usable.length;
    }
    event.preventDefault();
    const value = usable[next];
    props.onChange(value);
    event.currentTarget
      .querySelectorAll<HTMLButtonElement>("[role=radio]")
      [props.options.findIndex(([option]) => option === value)]?.focus();
  };
  return (
    <div
      className={props.className ?? "choice-chips"}
      role="radiogroup"
      aria-label={props.label}
      onKeyDown={onKeyDown}
    >
      {props.options.map(([value, text]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={props.value === value}
          tabIndex={value === stop ? 0 : -1}
          className={props.value === value ? "chip on" : "chip"}
          disabled={props.enabled ? !props.enabled(value) : false}
          onClick={() => props.onChange(value)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
