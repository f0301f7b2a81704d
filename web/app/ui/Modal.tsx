import { X } from "lucide-react";
import { type ReactNode, useId, useRef } from "react";
import { useDialogFocus } from "./dialogFocus";
import { useEscapeLayer } from "./useEscapeLayer";

interface ModalProps {
  title: ReactNode;
  children?: ReactNode;
  onClose: () => void;
}

export function Modal({ title, children, onClose }: ModalProps) {
  const titleId = useId();
  const layer = useRef<HTMLDivElement>(null);
  useEscapeLayer(layer, onClose);
  useDialogFocus(layer);
  return (
    <div
      ref={layer}
      className="modal-layer"
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
    >
      <div className="modal-panel">
        <div className="modal-head">
          <strong id={titleId}>{title}</strong>
          <button type="button" aria-label="إغلاق" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
