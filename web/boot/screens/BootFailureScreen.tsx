import { useEffect, useState } from "react";
import * as pageHost from "../host";
import { failureReason, restoreCanHelp } from "./failureReason";
import { SnapshotChoices, StartWorkNote } from "./SnapshotChoices";
import { useStartRestore } from "./useStartRestore";
import "./bootScreens.css";

interface BootFailureScreenProps {
  reason: string;
  dataDir: string | null;
}

/** The room left on the data folder's disk, or null when it cannot be read. */
function useFreeBytes(dataDir: string | null): number | null {
  const [free, setFree] = useState<number | null>(null);
  useEffect(() => {
    if (dataDir === null) return;
    pageHost
      .invoke<{ free: number }>("fs_free_space", { path: dataDir })
      .then((space) => setFree(space.free))
      .catch((error) => console.error("[dafrel] reading the free room failed", error));
  }, [dataDir]);
  return free;
}

/** Where the shop's snapshots can help, the newest sound one, another, or a file. */
function RestoreChoices() {
  const start = useStartRestore(null);
  const [choosing, setChoosing] = useState(false);
  const snapshots = start.snapshots;
  const busy = start.busy;
  if (snapshots === null) return <p className="start-work">جارٍ البحث عن النسخ الاحتياطية…</p>;
  return (
    <div data-start-restore={snapshots.length}>
      <h2>استعادة نسخة احتياطية</h2>
      <p>
        {snapshots.length > 0
          ? "يحفظ البرنامج ملف البيانات الحالي جانبًا باسم «dafrel.db.before-restore-…» ولا يحذفه، ثم يبدأ على النسخة المستعادة."
          : "لم يجد البرنامج نسخًا احتياطية في مجلد النسخ. إن كانت عندك نسخة في ملف فاستعدها منه."}
      </p>
      {choosing && (
        <SnapshotChoices snapshots={snapshots} disabled={busy} onRestore={start.restore} />
      )}
      <div className="start-actions">
        {snapshots.length > 0 && (
          <button
            type="button"
            className="primary-button"
            disabled={busy}
            onClick={() => void start.restoreNewestSound()}
          >
            استعد أحدث نسخة سليمة
          </button>
        )}
        {snapshots.length > 1 && !choosing && (
          <button
            type="button"
            className="secondary-button"
            disabled={busy}
            onClick={() => setChoosing(true)}
          >
            اختر نسخة أخرى
          </button>
        )}
        <button
          type="button"
          className="secondary-button"
          disabled={busy}
          onClick={() => void start.restoreFromFile()}
        >
          استعادة من ملف…
        </button>
      </div>
      <StartWorkNote work={start.work} />
    </div>
  );
}

/** Shown when the program's data did not open; no sign-in is offered, since none could work. */
export function BootFailureScreen({ reason, dataDir }: BootFailureScreenProps) {
  const why = failureReason(reason, useFreeBytes(dataDir));
  return (
    <main className="boot-screen" data-boot-state="failed" data-failure-kind={why.kind ?? "other"}>
      <section className="boot-card failed start-card" role="alert">
        <h1>تعذّر فتح بيانات البرنامج</h1>
        <p className="start-reason">{why.words}</p>
        <p>لم يبدأ Dafrel لأن قاعدة بياناته لم تُفتح، فلا يمكن تسجيل الدخول أو البيع الآن.</p>
        <dl className="boot-facts">
          <dt>كلام النظام</dt>
          <dd className="path">{reason}</dd>
          <dt>مجلد البيانات</dt>
          <dd className="path">{dataDir ?? "لم يُعرف: تعذّر الوصول إليه"}</dd>
        </dl>
        {dataDir !== null && restoreCanHelp(why.kind) ? (
          <RestoreChoices />
        ) : (
          <p>
            أغلق البرنامج، وتأكّد أن نسخة أخرى منه لا تعمل، وأن المجلد متاح للكتابة وأن في القرص
            مكانًا فارغًا، ثم افتح البرنامج من جديد. إن تكرّر ذلك فراسل الدعم بما في هذه الرسالة.
          </p>
        )}
      </section>
    </main>
  );
}
