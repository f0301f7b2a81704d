/** Under a field that takes typed text: why its text is refused, when it is. */
export function RefusalNote({ refusal, id }: { refusal: string | null; id?: string }) {
  if (refusal === null) return null;
  return (
    <small id={id} className="field-refusal" role="alert">
      {refusal}
    </small>
  );
}
