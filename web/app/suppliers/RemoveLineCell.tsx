import { X } from "lucide-react";

/** The last cell of a goods line: takes the line out of the form. */
export function RemoveLineCell({ name, onRemove }: { name: string; onRemove: () => void }) {
  return (
    <td>
      <button type="button" className="icon-button" aria-label={`حذف ${name}`} onClick={onRemove}>
        <X size={16} aria-hidden="true" />
      </button>
    </td>
  );
}
