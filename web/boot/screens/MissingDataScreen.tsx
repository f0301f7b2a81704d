import { useState } from "react";
import type { MissingData } from "../bootDesktop";
import { SnapshotChoices, StartWorkNote } from "./SnapshotChoices";
import { missingNote, missingTitle, newShopWarning } from "./startText";
import { useStartRestore } from "./useStartRestore";
import "./bootScreens.css";

interface MissingDataScreenProps {
  missing: MissingData;
  dataDir: string | null;
}

/**
 * The data file is missing or empty while the shop's snapshots stand beside it: a restore is
 * offered, and a new shop only after a second confirmation that names what goes aside.
 */
export function MissingDataScreen({ missing, dataDir }: MissingDataScreenProps) {
  const start = useStartRestore(missing.snapshots);
  const [askingNewShop, setAskingNewShop] = useState(false);
  const busy = start.busy;
  const snapshots = start.snapshots ?? missing.snapshots;

  return (
    <main
      className="boot-screen"
      data-boot-state={askingNewShop ? "new-shop-confirm" : "missing-data"}
    >
      <section className="boot-card failed start-card" role="alert">
        <h1>{missingTitle(missing.state)}</h1>
        <p>{missingNote(missing.state)}</p>
        {dataDir !== null && (
          <dl className="boot-facts">
            <dt>مجلد البيانات</dt>
            <dd className="path">{dataDir}</dd>
          </dl>
        )}
        {askingNewShop ? (
          <div className="start-confirm" data-start-confirm="new-shop">
            <h2>بدء محل جديد؟</h2>
            <p>{newShopWarning(snapshots)}</p>
            <div className="start-actions">
              <button
                type="button"
                className="danger-button"
                disabled={busy}
                onClick={() => void start.startNewShop()}
              >
                نعم، انقل النسخ جانبًا وابدأ محلًا جديدًا
              </button>
              <button
                type="button"
                className="secondary-button"
                disabled={busy}
                onClick={() => setAskingNewShop(false)}
              >
                رجوع
              </button>
            </div>
          </div>
        ) : (
          <>
            <h2>أحدث النسخ الاحتياطية</h2>
            <SnapshotChoices snapshots={snapshots} disabled={busy} onRestore={start.restore} />
            <div className="start-actions">
              <button
                type="button"
                className="primary-button"
                disabled={busy}
                onClick={() => void start.restore(snapshots[0])}
              >
                استعد أحدث نسخة
              </button>
              <button
                type="button"
                className="secondary-button"
                disabled={busy}
                onClick={() => void start.restoreFromFile()}
              >
                استعادة من ملف…
              </button>
              <button
                type="button"
                className="start-plain"
                disabled={busy}
                onClick={() => setAskingNewShop(true)}
              >
                ابدأ محلًا جديدًا بدلًا من ذلك
              </button>
            </div>
          </>
        )}
        <StartWorkNote work={start.work} />
      </section>
    </main>
  );
}
