import type { ToastState } from "./useToast";

// The two live regions stay in the page and only their text changes: a screen reader hears each
// toast, which it may miss when the announcing element is itself new.
export function Toast({ toast }: { toast: ToastState | null }) {
  return (
    <>
      <div role="status">
        {toast?.type === "ok" && <div className="toast ok">{toast.text}</div>}
      </div>
      <div role="alert">
        {toast?.type === "err" && <div className="toast err">{toast.text}</div>}
      </div>
    </>
  );
}
