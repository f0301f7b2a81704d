import type { ShopKind } from "../navigation/businessTypes";
import { ShopKindPicker } from "../navigation/ShopKindPicker";

interface ShopKindStepProps {
  busy: boolean;
  error: string;
  onPick: (kind: ShopKind) => void;
  onRestore: () => void;
  onJoin: () => void;
}

/** The first question of a fresh installation, with the ways in that skip setup. */
export function ShopKindStep({ busy, error, onPick, onRestore, onJoin }: ShopKindStepProps) {
  return (
    <div className="pin-card pin-setup">
      <h1>أهلًا بك في Dafrel</h1>
      <p className="pin-note">ما نوع محلك؟</p>
      <ShopKindPicker onPick={onPick} />
      {error && (
        <p className="pin-error" role="alert">
          {error}
        </p>
      )}
      <div className="pin-links">
        <button type="button" className="pin-link" disabled={busy} onClick={onRestore}>
          عندي نسخة احتياطية من جهاز سابق
        </button>
        <button type="button" className="pin-link" onClick={onJoin}>
          هذا جهاز كاشير إضافي في محل يعمل
        </button>
      </div>
    </div>
  );
}
