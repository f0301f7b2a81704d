// "نقل البيانات من Dafrel القديم": the earlier web version's export file into this new till.
import { useEffect, useRef, useState } from "react";
import type { ProgressReport } from "../../backend/progress";
import { desktopCall } from "../../boot/desktopCall";
import { PROGRESS_EVENT } from "../../boot/progressEvents";
import { legacyDoneText, legacyProgressText } from "./legacyImportText";

const RELOAD_AFTER_IMPORT_MS = 1200;

interface LegacyImportSectionProps {
  busy: boolean;
  /** The panel's action frame: busy while it runs, its answer as the success toast. */
  run: (action: () => Promise<string | null>) => Promise<void>;
  notify: (text: string, type?: "ok" | "err") => void;
  reload: () => void;
}

export function LegacyImportSection({ busy, run, notify, reload }: LegacyImportSectionProps) {
  const [progress, setProgress] = useState("");
  const running = useRef(false);

  useEffect(() => {
    const show = (event: Event) => {
      const report = (event as CustomEvent<ProgressReport>).detail;
      if (running.current && report?.op === "importLegacy") setProgress(legacyProgressText(report));
    };
    window.addEventListener(PROGRESS_EVENT, show);
    return () => window.removeEventListener(PROGRESS_EVENT, show);
  }, []);

  const importFile = () => {
    running.current = true;
    void run(async () => {
      try {
        const answer = await desktopCall("importLegacy");
        if (answer === null) throw new Error("لم يُختر ملف");
        notify(legacyDoneText(answer), "ok");
        setTimeout(reload, RELOAD_AFTER_IMPORT_MS);
        return "تم النقل";
      } finally {
        running.current = false;
        setProgress("");
      }
    });
  };

  return (
    <section className="device-legacy">
      <h3>نقل البيانات من Dafrel القديم</h3>
      <p className="device-note">
        إن كنت تستخدم Dafrel على الإنترنت سابقًا، اطلب من فريق Dafrel ملف بياناتك، ثم اختره هنا.
        تُنقل الأصناف بكمياتها الحالية والزبائن وديونهم والفواتير القديمة والمصاريف. يتم على جهاز
        جديد فقط (قبل أول بيعة).
      </p>
      <button type="button" className="secondary-button" disabled={busy} onClick={importFile}>
        اختيار ملف البيانات
      </button>
      {progress && (
        <p className="device-note" role="status">
          {progress}
        </p>
      )}
    </section>
  );
}
