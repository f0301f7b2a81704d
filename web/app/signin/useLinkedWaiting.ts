import { useEffect, useRef } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { type AuthStatus, isLinkedStatus } from "./signInStatus";

const ASK_EVERY_MS = 5_000;

/** While a linked till waits for its first copy, asks again on each link change and every 5 s. */
export function useLinkedWaiting(
  status: AuthStatus | null,
  keepStatus: (next: AuthStatus) => void,
) {
  const waiting = status !== null && !status.setup_done && isLinkedStatus(status);
  const keepRef = useRef(keepStatus);
  useEffect(() => {
    keepRef.current = keepStatus;
  });

  useEffect(() => {
    if (!waiting) return;
    let live = true;
    const ask = () => {
      desktopCall("auth.status", {})
        .then((next) => live && keepRef.current(next))
        .catch((failure: unknown) => console.error("[dafrel] link status", failure));
    };
    window.addEventListener("dafrel:link-changed", ask);
    const timer = window.setInterval(ask, ASK_EVERY_MS);
    return () => {
      live = false;
      window.removeEventListener("dafrel:link-changed", ask);
      window.clearInterval(timer);
    };
  }, [waiting]);

  return waiting;
}
