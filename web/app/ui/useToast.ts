import { useCallback, useEffect, useRef, useState } from "react";

export type ToastType = "ok" | "err";

export interface ToastState {
  text: string;
  type: ToastType;
  id: number;
}

const TOAST_MS: Record<ToastType, number> = { ok: 3200, err: 5000 };

/** One toast at a time: a new one replaces the old, and each timer removes only its own toast. */
export function useToast(): {
  toast: ToastState | null;
  notify: (text: string, type?: ToastType) => void;
  /** Takes the toast away at once (its user signed out). */
  dismiss: () => void;
} {
  const [toast, setToast] = useState<ToastState | null>(null);
  const counter = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const notify = useCallback((text: string, type: ToastType = "ok") => {
    const id = ++counter.current;
    setToast({ text, type, id });
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToast((current) => (current?.id === id ? null : current));
    }, TOAST_MS[type]);
    timers.current.add(timer);
  }, []);

  const dismiss = useCallback(() => setToast(null), []);

  return { toast, notify, dismiss };
}
