/** A radio group drawn as chips: one value of a few, each with its text. */
export function ChoiceChips<T extends string>(props: {
  label?: string;
  value: T;
  options: ReadonlyArray<readonly [T, string]>;
  onChange: (value: T) => void;
  /** Values that may not be chosen now show disabled. */
  enabled?: (value: T) => boolean;
  className?: string;
}) {
  return (
    <div className={props.className ?? "choice-chips"} role="radiogroup" aria-label={props.label}>
      {props.options.map(([value, text]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={props.value === value}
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
