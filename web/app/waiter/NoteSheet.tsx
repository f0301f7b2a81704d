// A kitchen note for one draft line.
import { useState, type FormEvent } from "react";
import { BottomSheet } from "./BottomSheet";
import { NOTE_MAX } from "./waiterDraft";

interface NoteSheetProps {
  name: string;
  note: string;
  onSave(note: string): void;
  onClose(): void;
}

export function NoteSheet({ name, note, onSave, onClose }: NoteSheetProps) {
  const [text, setText] = useState(note);
  const save = (event: FormEvent) => {
    event.preventDefault();
    onSave(text);
    onClose();
  };
  return (
    <BottomSheet label={`ملاحظة للمطبخ: ${name}`} onClose={onClose}>
      <form className="wtr-note-form" onSubmit={save}>
        <input
          value={text}
          onChange={(e) => setText(e.target.value)}
          maxLength={NOTE_MAX}
          placeholder="مثلًا: بدون بصل"
          aria-label={`ملاحظة للمطبخ: ${name}`}
          autoFocus
        />
        <button type="submit" className="wtr-primary">
          حفظ الملاحظة
        </button>
      </form>
    </BottomSheet>
  );
}
