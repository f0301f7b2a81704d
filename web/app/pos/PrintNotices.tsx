import { useState } from "react";
import { desktopCall } from "../../boot/desktopCall";
import { failureWords } from "../../domain/systemWords";
import {
  dropAllPrintNotices,
  dropPrintNotice,
  type PrintNotice,
  usePrintNotices,
} from "./printNotices";

interface PrintNoticesProps {
  userKey: string;
  /** The owner may open the drawer from here; a cashier is told only. */
  mayOpenDrawer: boolean;
  notify: (text: string, type?: "ok" | "err") => void;
}

export function PrintNotices({ userKey, mayOpenDrawer, notify }: PrintNoticesProps) {
  const notices = usePrintNotices(userKey);
  const [busy, setBusy] = useState(false);
  if (notices.length === 0) return null;

  const act = async (notice: PrintNotice) => {
    setBusy(true);
    try {
      if (notice.drawer) {
        await desktopCall("print.openDrawer", {});
        notify("أُرسل أمر فتح الدرج");
      } else {
        await desktopCall("print.invoice", { invoice_id: notice.invoiceId });
        notify(`أُرسلت الفاتورة ${notice.invoiceId} للطابعة`);
      }
      dropPrintNotice(userKey, notice.id);
    } catch (error) {
      const message = error instanceof Error ? error.message : "";
      notify(failureWords(notice.drawer ? "لم يُفتح الدرج" : "تعذّرت الطباعة", message), "err");
    } finally {
      setBusy(false);
    }
  };

  return (
    <ul className="pos-print-notices" aria-label="ما لم يُطبع">
      {notices.map((notice) => (
        <li key={notice.id} role="alert">
          <span>{notice.text}</span>
          {(!notice.drawer || mayOpenDrawer) && (
            <button type="button" disabled={busy} onClick={() => void act(notice)}>
              {notice.drawer ? "افتح الدرج" : "أعد الطباعة"}
            </button>
          )}
          <button
            type="button"
            className="pos-print-notice-close"
            aria-label="إخفاء"
            onClick={() => dropPrintNotice(userKey, notice.id)}
          >
            ×
          </button>
        </li>
      ))}
      {notices.length > 1 && (
        <li>
          <span />
          <button type="button" onClick={() => dropAllPrintNotices(userKey)}>
            إخفاء الكل
          </button>
        </li>
      )}
    </ul>
  );
}
