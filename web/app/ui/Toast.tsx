import type { ToastState } from "./useToast";

export function Toast({ toast }: { toast: ToastState | null }) {
  if (!toast) return null;
  return (
    <div className={`toast ${toast.type}`} role={toast.type === "err" ? "alert" : "status"}>
      {toast.text}
    </div>
  );
}
