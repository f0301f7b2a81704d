import { type KeyboardEvent, type ReactNode, useRef } from "react";
import { useDialogFocus } from "../dialogFocus";
import { useEscapeLayer } from "../useEscapeLayer";

export const ASK_TITLE_ID = "ask-title";

interface AskLayerProps {
  role: "dialog" | "alertdialog";
  onCancel: () => void;
  children: ReactNode;
}

/** The layer under a promise dialog: Escape answers as cancel and goes no further. */
export function AskLayer({ role, onCancel, children }: AskLayerProps) {
  const layer = useRef<HTMLDivElement>(null);
  useEscapeLayer(layer, onCancel);
  useDialogFocus(layer);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    event.stopPropagation();
    onCancel();
  };
  return (
    <div
      ref={layer}
      className="modal-layer"
      role={role}
      aria-modal="true"
      aria-labelledby={ASK_TITLE_ID}
      onKeyDown={onKeyDown}
    >
      {children}
    </div>
  );
}

/** A message's first line is the dialog's title; the remaining lines are its details. */
export function splitMessage(message: string): { title: string; details: string } {
  const [title = "", ...rest] = message.split(/\r?\n/);
  return { title, details: rest.join("\n") };
}
