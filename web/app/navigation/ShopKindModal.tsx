import { useId, useRef, useState } from "react";
import { useDialogFocus } from "../ui/dialogFocus";
import type { ShopKind } from "./businessTypes";
import { ShopKindPicker } from "./ShopKindPicker";

interface ShopKindModalProps {
  current: ShopKind;
  onPick: (kind: ShopKind) => Promise<unknown>;
}

/** Asked once of an owner whose kind was never confirmed; it cannot be dismissed. */
export function ShopKindModal({ current, onPick }: ShopKindModalProps) {
  const titleId = useId();
  const [busy, setBusy] = useState(false);
  const layer = useRef<HTMLDivElement>(null);
  useDialogFocus(layer);

  const pick = (kind: ShopKind) => {
    setBusy(true);
    // The caller reports its own failure; the buttons come back either way.
    void onPick(kind)
      .catch(() => undefined)
      .finally(() => setBusy(false));
  };

  return (
    <div
      ref={layer}
      className="modal-layer"
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
    >
      <div className="modal-panel kind-panel">
        <div className="modal-head">
          <strong id={titleId}>ما نوع محلك؟</strong>
        </div>
        <p className="derived-note">
          يرى كل نوع ما يخصه في البرنامج فقط. النوع الحالي محدَّد: اضغط عليه إن كان صحيحًا. لا
          يتغيّر بعد هذا.
        </p>
        <ShopKindPicker value={current} disabled={busy} onPick={pick} />
      </div>
    </div>
  );
}
