// The sticky bar of both waiter screens, with the refresh button at its end and the load error under it.
import { RefreshCw } from "lucide-react";
import type { ReactNode } from "react";

interface WaiterBarProps {
  children: ReactNode;
  error: string;
  onRefresh(): void;
}

export function WaiterBar({ children, error, onRefresh }: WaiterBarProps) {
  return (
    <>
      <header className="wtr-bar">
        {children}
        <span className="wtr-spacer" />
        <button
          type="button"
          className="wtr-bar-button"
          aria-label="تحديث القائمة والطاولات"
          onClick={onRefresh}
        >
          <RefreshCw size={22} aria-hidden="true" />
        </button>
      </header>
      {error && (
        <p className="wtr-error wtr-load-error" role="alert">
          {error}
        </p>
      )}
    </>
  );
}
