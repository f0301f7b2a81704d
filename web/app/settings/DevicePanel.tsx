import { Laptop, MessageCircle } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import type { BackupFile } from "../../backend/backups/backupTypes";
import type { OperationAnswer } from "../../backend/operations/operationTable";
import { desktopCall } from "../../boot/desktopCall";
import { openExternal } from "../../boot/openExternal";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { restoredText } from "../shared/backupCopyText";
import { keepRestoredWords } from "../shared/restoredWords";
import { UsagePolicyModal } from "../signin/UsagePolicyModal";
import type { SignedInUser } from "../signin/localSession";
import { UsersSection } from "../signin/UsersSection";
import { LegacyImportSection } from "./LegacyImportSection";
import { PrinterSettingsPanel } from "./PrinterSettingsPanel";
import {
  backupRunWord,
  deviceAgeText,
  type ActionWord,
  fileSizeText,
  folderAgeText,
  mergedBackups,
  restoreQuestion,
  snapshotTitle,
  SUPPORT_NOT_OPENED,
  supportLink,
} from "./deviceText";

type BackupStatus = OperationAnswer<"backupStatus">;

export interface DevicePanelProps {
  notify: (text: string, type?: "ok" | "err") => void;
  /** Reloads the whole page after a restore or an import; the new session asks for a PIN. */
  reload?: () => void;
  /** The users section belongs to a main till only. */
  mainTill?: boolean;
}

const RELOAD_AFTER_RESTORE_MS = 900;
const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

function Fact({ label, value, warn }: { label: string; value: string; warn?: boolean }) {
  return (
    <li className={warn ? "device-fact warn" : "device-fact"}>
      <span>{label}: </span>
      <b>{value}</b>
    </li>
  );
}

/** What belongs to this computer: the support report, backups, restoring one, old data, users. */
export function DevicePanel({
  notify,
  reload = () => window.location.reload(),
  mainTill = true,
}: DevicePanelProps) {
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<BackupStatus | null>(null);
  const [users, setUsers] = useState<SignedInUser[]>([]);
  const [policyOpen, setPolicyOpen] = useState(false);
  const [backups, setBackups] = useState<{ internal: BackupFile[]; external: BackupFile[] } | null>(
    null,
  );

  const refresh = useCallback(async () => {
    const [auth, backupStatus] = await Promise.all([
      desktopCall("auth.status"),
      desktopCall("backupStatus"),
    ]);
    setUsers(auth.users);
    setStatus(backupStatus);
  }, []);

  useEffect(() => {
    refresh().catch((error) => notify(messageOf(error, "تعذّر التنفيذ"), "err"));
  }, [refresh, notify]);

  /**
   * One action with the panel busy; its word shows (a success, or a part that failed) and the
   * facts and users reload.
   */
  const runAction = async (run: () => Promise<ActionWord>) => {
    setBusy(true);
    try {
      const word = await run();
      if (word !== null) {
        if (typeof word === "string") notify(word, "ok");
        else notify(word.failed, "err");
        await refresh();
      }
    } catch (error) {
      notify(messageOf(error, "تعذّر التنفيذ"), "err");
    } finally {
      setBusy(false);
    }
  };

  const backupNow = () =>
    runAction(async () => backupRunWord(await desktopCall("backupNow"), "تم أخذ نسخة احتياطية"));
  const chooseFolder = () =>
    runAction(async () => {
      const run = await desktopCall("chooseExternalBackup");
      return run === null ? null : backupRunWord(run, "تم حفظ مكان النسخ وأُخذت نسخة");
    });
  const exportBackup = () =>
    runAction(async () => {
      const answer = await desktopCall("backupExport");
      if ("cancelled" in answer) throw new Error("لم تُحفظ النسخة");
      return "حُفظت النسخة خارج الجهاز";
    });

  const sendReport = async () => {
    setBusy(true);
    try {
      const { message } = await desktopCall("support.report");
      if (!(await openExternal(supportLink(message)))) notify(SUPPORT_NOT_OPENED, "err");
    } catch (error) {
      notify(messageOf(error, "تعذّر تجهيز التقرير"), "err");
    } finally {
      setBusy(false);
    }
  };

  const showBackups = async () => {
    try {
      setBackups(await desktopCall("listBackups"));
    } catch (error) {
      notify(messageOf(error, "تعذّر التنفيذ"), "err");
    }
  };

  /** The copy to restore and what it holds: a listed snapshot, or a file the owner picks now. */
  const copyToRestore = async (snapshot: BackupFile | null) => {
    if (snapshot) {
      const copy = await desktopCall("backupCopy", { path: snapshot.path });
      return { copy, restore: () => desktopCall("restoreBackup", { path: snapshot.path }) };
    }
    const picked = await desktopCall("pickBackupFile");
    if (picked === null) return null;
    return {
      copy: picked.copy,
      restore: () => desktopCall("restoreFromFile", { path: picked.path }),
    };
  };

  const restore = async (snapshot: BackupFile | null) => {
    setBusy(true);
    try {
      const chosen = await copyToRestore(snapshot);
      if (chosen === null) return;
      const confirmed = await confirmAction(restoreQuestion(snapshot, Date.now(), chosen.copy), {
        confirm: "استعادة",
        danger: true,
      });
      if (!confirmed) return;
      const answer = await chosen.restore();
      if (answer === null) return;
      const words = restoredText(answer.copy ?? chosen.copy, "سجّل الدخول من جديد.");
      notify(words, "ok");
      keepRestoredWords(words);
      setTimeout(reload, RELOAD_AFTER_RESTORE_MS);
    } catch (error) {
      notify(messageOf(error, "تعذّرت الاستعادة"), "err");
    } finally {
      setBusy(false);
    }
  };

  const canExport = status?.can_export === true;
  const folder = status?.external_dir ?? null;
  const list = backups && mergedBackups(backups.internal, backups.external);
  const now = Date.now();

  return (
    <section className="panel device-panel">
      <h2 className="panel-title">
        <Laptop size={18} aria-hidden="true" /> هذا الجهاز
      </h2>
      <button
        type="button"
        className="secondary-button device-terms"
        onClick={() => setPolicyOpen(true)}
      >
        سياسة الاستخدام
      </button>

      <h3>الدعم</h3>
      <p className="device-note">
        أرسل لفريق الدعم حالة هذا الجهاز على واتساب واكتب المشكلة في الرسالة. يحمل التقرير الإصدار
        والنسخ الاحتياطية والأخطاء، ولا يحمل شيئًا من المبيعات أو الزبائن أو الأسعار.
      </p>
      <div className="device-actions">
        <button type="button" className="secondary-button" disabled={busy} onClick={sendReport}>
          <MessageCircle size={18} aria-hidden="true" /> أرسل تقرير الدعم على واتساب
        </button>
      </div>

      <PrinterSettingsPanel notify={notify} />

      <h3>النسخ الاحتياطي</h3>
      {status && (
        <ul className="device-facts">
          <Fact
            label="على هذا الجهاز"
            value={folderAgeText(status.age_ms, status.age_unknown)}
            warn={status.age_unknown}
          />
          {status.data_damaged && <Fact label="ملف البيانات" value={status.data_damaged} warn />}
          {status.error !== null && <Fact label="تعذّرت آخر نسخة" value={status.error} warn />}
          {canExport ? (
            <Fact
              label="خارج الجهاز"
              value={deviceAgeText(status.exported_age_ms)}
              warn={status.exported_age_ms === null}
            />
          ) : (
            <Fact
              label="على الفلاشة"
              value={
                folder === null
                  ? "لم تُحدَّد فلاشة بعد"
                  : (status.external_error ??
                    folderAgeText(status.external_age_ms, status.external_age_unknown))
              }
              warn={
                folder === null || status.external_error !== null || status.external_age_unknown
              }
            />
          )}
          {!canExport && status.external_note !== null && (
            <Fact label="الفلاشة" value={status.external_note} warn />
          )}
          {folder !== null && (
            <li className="device-fact">
              <span>المجلد: </span>
              <b dir="ltr">{folder}</b>
            </li>
          )}
        </ul>
      )}
      {canExport ? (
        <>
          <p className="device-note warn">
            إن تعطّل هذا الجهاز أو ضاع تضيع بياناتك معه. احفظ نسخة خارجه كل أسبوع على الأقل: في
            الملفات، أو على فلاشة، أو في Drive.
          </p>
          <div className="device-actions">
            <button
              type="button"
              className="secondary-button"
              disabled={busy}
              onClick={exportBackup}
            >
              حفظ نسخة خارج الجهاز
            </button>
            <button type="button" className="secondary-button" disabled={busy} onClick={backupNow}>
              نسخة على الجهاز
            </button>
          </div>
        </>
      ) : (
        <>
          <p className="device-note">
            النسخ على الجهاز نفسه لا تحمي من تعطّل القرص. اختر مجلدًا على فلاشة، وسيُنسخ إليه
            تلقائيًا كل 6 ساعات وعند الإغلاق.
          </p>
          <div className="device-actions">
            <button
              type="button"
              className="secondary-button"
              disabled={busy}
              onClick={chooseFolder}
            >
              {folder === null ? "اختيار مجلد الفلاشة" : "تغيير مجلد الفلاشة"}
            </button>
            <button type="button" className="secondary-button" disabled={busy} onClick={backupNow}>
              نسخة الآن
            </button>
          </div>
        </>
      )}

      <h3>استعادة نسخة</h3>
      <p className="device-note">
        تستبدل بيانات هذا الجهاز بنسخة سابقة. البيانات الحالية لا تضيع: تُؤخذ منها قبل الاستعادة
        نسخة تظهر في قائمة النسخ. بعد الاستعادة يطلب البرنامج الدخول من جديد.
      </p>
      {list === null ? (
        <div className="device-actions">
          <button type="button" className="secondary-button" disabled={busy} onClick={showBackups}>
            عرض النسخ المتاحة
          </button>
          <button
            type="button"
            className="secondary-button"
            disabled={busy}
            onClick={() => restore(null)}
          >
            استعادة من ملف (جهاز جديد)
          </button>
        </div>
      ) : list.length === 0 ? (
        <p className="device-note">لا توجد نسخ بعد</p>
      ) : (
        <ul className="device-backups">
          {list.map((record) => (
            <li key={record.place + record.path}>
              <b>{snapshotTitle(record, now)}</b> {record.place} · {fileSizeText(record.size)}{" "}
              <button
                type="button"
                className="row-action"
                disabled={busy}
                onClick={() => restore(record)}
              >
                استعادة
              </button>
            </li>
          ))}
        </ul>
      )}

      <LegacyImportSection busy={busy} run={runAction} notify={notify} reload={reload} />
      {mainTill && <UsersSection users={users} busy={busy} run={runAction} />}
      {policyOpen && <UsagePolicyModal onClose={() => setPolicyOpen(false)} />}
    </section>
  );
}
