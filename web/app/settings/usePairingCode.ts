// A pairing code on show: made by `lan.pairStart`, gone when its time is up, when the new device
// turns up in the list (with a toast naming it), when wrong tries have spent it, or when another
// panel makes a code, since the main computer holds one code at a time and the old one would only
// count a wrong attempt.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import type { ListedDevice } from "../../backend/network/deviceStore";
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

interface Shown extends ShownCode {
  known: ReadonlySet<string>;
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

/**
 * `devices` is the list the panel shows; `reloadDevices` loads it again and answers it, or null
 * when it could not be read.
 */
export function usePairingCode(
  devices: readonly ListedDevice[],
  reloadDevices: () => Promise<readonly ListedDevice[] | null>,
  notify: (text: string, type?: ToastType) => void,
): PairingCode {
  const self = useId();
  const [shown, setShown] = useState<Shown | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const current = useRef<Shown | null>(null);
  const listed = useRef(devices);
  listed.current = devices;

  const show = useCallback((next: Shown | null) => {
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
        show({ ...answer, known: new Set(listed.current.map((device) => device.id)) });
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
      const fresh = await reloadDevices().catch(() => null);
      // The code may have gone while the list was loading.
      if (!fresh || current.current !== shown) return;
      const paired = fresh.find((device) => !shown.known.has(device.id));
      if (paired) {
        drop();
        notify(`رُبط ${paired.name}`, "ok");
        return;
      }
      // Five wrong tries spend a code before its time: it is no longer offered.
      const still = await desktopCall("lan.pairOpen", { code: shown.code }).catch(() => null);
      if (still === null || still.open || current.current !== shown) return;
      drop();
      notify(CODE_SPENT, "err");
    }, PAIRING_POLL_MS);
    return () => clearInterval(timer);
  }, [shown, reloadDevices, drop, notify]);

  return { shown, now, start, drop };
}
