import { type ChangeEvent, useId, useState } from "react";
import { RefusalNote } from "./RefusalNote";

/** What a typed text gives: its value, or the words that refuse it. */
export type TypedAnswer<T> = { value: T } | { refusal: string };

interface TypedTextOptions<T> {
  value: T;
  onValue: (value: T) => void;
  /** The value as the field writes it out. */
  write: (value: T) => string;
  /** Reads a typed text within the field's limits. */
  check: (text: string) => TypedAnswer<T>;
  /** The value a text already says, so a new value from the caller keeps a text that says it. */
  says: (text: string) => T | null;
  /** Leaving the field writes the value in force out even over an accepted text. */
  writeOutOnLeave: boolean;
  /**
   * Asked at each keystroke: true while what the field edits is held elsewhere (a sale out), and
   * the asker has said why; the keystroke is dropped and the text stays as it was.
   */
  held?: () => boolean;
}

/**
 * The text of a field that takes typed values: kept as typed, reported while it reads, and
 * refused under the field while it does not (the caller keeps its last value); leaving a refused
 * text shows the value in force again, so what is saved is what is shown.
 */
export function useTypedText<T>(options: TypedTextOptions<T>) {
  const { value, onValue, write, check, says, writeOutOnLeave, held } = options;
  const [text, setText] = useState(() => write(value));
  const [refusal, setRefusal] = useState<string | null>(null);
  const noteId = useId();

  const [shownValue, setShownValue] = useState(value);
  if (!Object.is(shownValue, value)) {
    setShownValue(value);
    if (says(text) !== value) {
      setText(write(value));
      setRefusal(null);
    }
  }

  /** Puts a text in the field that needs no reading (a value picked another way). */
  const show = (shown: string) => {
    setText(shown);
    setRefusal(null);
  };

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    if (held?.()) return;
    const typed = event.target.value;
    setText(typed);
    const answer = check(typed);
    if ("refusal" in answer) {
      setRefusal(answer.refusal);
      return;
    }
    setRefusal(null);
    onValue(answer.value);
  };

  const onBlur = () => {
    if (writeOutOnLeave || refusal !== null) show(write(value));
  };

  const refused = refusal !== null;
  return {
    show,
    /** The input's text, events and, while refused, its tie to the note. */
    inputProps: {
      value: text,
      onChange,
      onBlur,
      ...(refused ? { "aria-invalid": true as const, "aria-describedby": noteId } : {}),
    },
    note: <RefusalNote refusal={refusal} id={noteId} />,
  };
}
