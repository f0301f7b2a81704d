// A modal sheet from the bottom of the screen; "إغلاق", Escape or a tap outside closes it. It
// takes the focus when it opens and keeps it until it closes.
import { type ReactNode, useRef } from "react";
import { ClampedName } from "../ui/ClampedName";
import { useDialogFocus } from "../ui/dialogFocus";
import { useEscapeLayer } from "../ui/useEscapeLayer";

interface BottomSheetProps {
  label: string;
  onClose(): void;
  children: ReactNode;
}

export function BottomSheet({ label, onClose, children }: BottomSheetProps) {
  const layer = useRef<HTMLDivElement>(null);
  const sheet = useRef<HTMLDivElement>(null);
  useEscapeLayer(layer, onClose);
  useDialogFocus(sheet);
  return (
    <div
      ref={layer}
      className="wtr-sheet-layer"
      onClick={(e) => e.target === e.currentTarget && onClose()}
    >
      <div ref={sheet} className="wtr-sheet" role="dialog" aria-modal="true" aria-label={label}>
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
