import { useEffect, useState } from "react";
import type { LiveCheck } from "../../backend/backups/liveFileCheck";
import { desktopCall } from "../../boot/desktopCall";
import { useWindowEvent } from "./useRootListeners";

/**
 * Tells whoever is at the till that the start's check found the data file damaged, before a sale
 * fails on it; it stays until the program starts on a sound file.
 */
export function DataDamagedNotice({ desktop }: { desktop: boolean }) {
  const [check, setCheck] = useState<LiveCheck | null>(null);
  useEffect(() => {
    if (!desktop) return;
    desktopCall("dataFileCheck", {})
      .then((answer) => setCheck((seen) => seen ?? answer))
      // Asked as the window closes, it is refused; the event still tells a damaged file.
      .catch((error) => console.warn("[dafrel] the data file's check was not read", error));
  }, [desktop]);
  useWindowEvent("dafrel:data-damaged", (event) => setCheck((event as CustomEvent).detail));
  if (check?.state !== "damaged") return null;
  return (
    <div className="data-damaged" role="alert" data-data-damaged="">
      <b>ملف بيانات المحل تالف.</b> <span>{check.words}</span>
      {check.detail && (
        <small dir="ltr" className="data-damaged-detail">
          {check.detail}
        </small>
      )}
    </div>
  );
}
