// A scanner used on the product form: its code belongs in the code field, which takes the keys
// as typed. Anywhere else in the form (a price, the stock, the name) the scan is refused and the
// field keeps its text; a scanner's Enter never saves the form.
import { type RefObject, useEffect, useRef } from "react";
import { createScanWedge } from "../ui/scanWedge";

export const SCAN_OUTSIDE_CODE = "هذا الحقل لا يقبل الباركود: ضع المؤشر في خانة «الكود» ثم امسح";
export const SCAN_WITHOUT_CODE = "هذا الحقل لا يقبل الباركود";

export function useFormScans(
  form: RefObject<HTMLFormElement | null>,
  codeField: RefObject<HTMLInputElement | null>,
  notify: (text: string, type?: "ok" | "err") => void,
): void {
  const latestNotify = useRef(notify);
  latestNotify.current = notify;
  useEffect(() => {
    const within = (target: EventTarget | null) =>
      target instanceof Node && form.current?.contains(target) === true;
    const wedge = createScanWedge({
      holds: (target) => target !== codeField.current,
      onScan: (_code, target) => {
        if (target === codeField.current) return true;
        latestNotify.current(codeField.current ? SCAN_OUTSIDE_CODE : SCAN_WITHOUT_CODE, "err");
        return true;
      },
    });
    const onKey = (event: KeyboardEvent) => {
      if (within(event.target)) wedge(event);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [form, codeField]);
}
