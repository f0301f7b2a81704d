/** Under a plain text field that holds a number: why its text is refused, when it is. */
export function RefusalNote({ refusal }: { refusal: string | null }) {
  if (refusal === null) return null;
  return (
    <small className="field-refusal" role="alert">
      {refusal}
    </small>
  );
}
