import { Store, UtensilsCrossed } from "lucide-react";
import { SHOP_KIND_LABELS, type ShopKind } from "./businessTypes";

interface ShopKindPickerProps {
  value?: ShopKind | null;
  disabled?: boolean;
  onPick: (kind: ShopKind) => void;
}

const KINDS = [
  { kind: "restaurant", Icon: UtensilsCrossed },
  { kind: "shop", Icon: Store },
] as const;

export function ShopKindPicker({ value, disabled = false, onPick }: ShopKindPickerProps) {
  return (
    <div className="kind-picker" role="group" aria-label="نوع المحل">
      {KINDS.map(({ kind, Icon }) => (
        <button
          key={kind}
          type="button"
          className={value === kind ? "on" : undefined}
          disabled={disabled}
          onClick={() => onPick(kind)}
        >
          <Icon size={30} aria-hidden="true" />
          <span>{SHOP_KIND_LABELS[kind]}</span>
        </button>
      ))}
    </div>
  );
}
