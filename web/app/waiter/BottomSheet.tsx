// A modal sheet from the bottom of the screen; "إغلاق" or a tap outside closes it.
import type { ReactNode } from "react";
import { ClampedName } from "../ui/ClampedName";

interface BottomSheetProps {
  label: string;
  onClose(): void;
  children: ReactNode;
}

export function BottomSheet({ label, onClose, children }: BottomSheetProps) {
  return (
    <div className="wtr-sheet-layer" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="wtr-sheet" role="dialog" aria-modal="true" aria-label={label}>
        <div className="wtr-sheet-head">
          <ClampedName as="strong" className="wtr-sheet-title" text={label} />
          <button type="button" className="wtr-ghost" onClick={onClose}>
            إغلاق
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
