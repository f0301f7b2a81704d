// A pairing code on show: made by `lan.pairStart`, gone when its time is up, when a device paired
// with it (with a toast naming it), when wrong tries have spent it, or when another panel makes a
// code, since the main computer holds one code at a time and the old one would only count a wrong
// attempt. Which device paired is the main computer's answer for this code: a device that turns up
// in the list may have paired with an earlier code just before this one was made.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import type { DeviceRole } from "../../backend/network/pairingSlot";
import { desktopCall } from "../../boot/desktopCall";
import type { ToastType } from "../ui/useToast";
import { codeExpired } from "./lanText";

export const PAIRING_POLL_MS = 2_000;
const COUNTDOWN_MS = 1_000;
const CODE_MADE = "dafrel:pairing-code";
export const CODE_SPENT = "انتهى رمز الربط بعد محاولات خاطئة كثيرة. أنشئ رمزًا جديدًا.";

export interface ShownCode {
  code: string;
  role: DeviceRole;
  expires_at: string;
}

export interface PairingCode {
  shown: ShownCode | null;
  /** The clock the remaining time is counted from. */
  now: number;
  start(role: DeviceRole): Promise<void>;
  drop(): void;
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** `reloadDevices` loads the list the panel shows again, so a new device is listed at once. */
export function usePairingCode(
  reloadDevices: () => Promise<unknown>,
  notify: (text: string, type?: ToastType) => void,
): PairingCode {
  const self = useId();
  const [shown, setShown] = useState<ShownCode | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const current = useRef<ShownCode | null>(null);

  const show = useCallback((next: ShownCode | null) => {
    current.current = next;
    setShown(next);
  }, []);
  const drop = useCallback(() => show(null), [show]);

  useEffect(() => {
    const other = (event: Event) => {
      if ((event as CustomEvent<string>).detail !== self) drop();
    };
    window.addEventListener(CODE_MADE, other);
    return () => window.removeEventListener(CODE_MADE, other);
  }, [self, drop]);

  const start = useCallback(
    async (role: DeviceRole) => {
      try {
        const answer = await desktopCall("lan.pairStart", { role });
        show(answer);
        setNow(Date.now());
        window.dispatchEvent(new CustomEvent(CODE_MADE, { detail: self }));
      } catch (error) {
        notify(messageOf(error, "تعذّر إنشاء رمز الربط"), "err");
      }
    },
    [self, show, notify],
  );

  // The remaining time counts down by the second; the code goes the moment its time is up.
  useEffect(() => {
    if (!shown) return;
    const timer = setInterval(() => {
      const at = Date.now();
      setNow(at);
      if (codeExpired(shown.expires_at, at)) drop();
    }, COUNTDOWN_MS);
    return () => clearInterval(timer);
  }, [shown, drop]);

  useEffect(() => {
    if (!shown) return;
    const timer = setInterval(async () => {
      if (codeExpired(shown.expires_at, Date.now())) return;
      const state = await desktopCall("lan.pairOpen", { code: shown.code }).catch(() => null);
      await reloadDevices().catch(() => null);
      // The code may have gone while the answers were on their way.
      if (state === null || state.open || current.current !== shown) return;
      drop();
      if (state.paired) notify(`رُبط ${state.paired.name}`, "ok");
      // Five wrong tries spend a code before its time: it is no longer offered.
      else notify(CODE_SPENT, "err");
    }, PAIRING_POLL_MS);
    return () => clearInterval(timer);
  }, [shown, reloadDevices, drop, notify]);

  return { shown, now, start, drop };
}
