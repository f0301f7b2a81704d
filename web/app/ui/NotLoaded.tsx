import { RefreshCw } from "lucide-react";

interface NotLoadedProps {
  /** Null while the read runs; the failure's words once it failed. */
  failure: string | null;
  /** The words while it runs. */
  loading?: string;
  onRetry: () => void;
}

/** What a list or panel shows before its data arrived: that it is loading, or that the read failed
 * with a way to read again. Its empty words wait for the data. */
export function NotLoaded({ failure, loading = "جارٍ التحميل…", onRetry }: NotLoadedProps) {
  if (failure === null) return <div className="empty-state compact">{loading}</div>;
  return (
    <div className="empty-state compact not-loaded" role="alert">
      <span>{failure}</span>
      <button type="button" className="ghost-button" onClick={onRetry}>
        <RefreshCw size={14} aria-hidden="true" /> أعد المحاولة
      </button>
    </div>
  );
}
