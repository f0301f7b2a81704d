import { Plus, RotateCcw } from "lucide-react";
import { useState } from "react";
import { failureText } from "../products/productsPageProps";
import { promptText } from "../ui/dialogs/dialogQueue";
import { formatDate, formatTime } from "./entryTime";
import { amountText } from "./figures";
import type { JournalAnswer, Notify, TabProps } from "./accountsTypes";
import { JournalEntryForm } from "./JournalEntryForm";
import { notReady, useAccountsQuery } from "./useAccountsQuery";

type Entry = JournalAnswer["entries"][number];

/** A manual entry may be reversed once; a reversal is never reversed itself. */
const reversible = (entry: Entry) =>
  entry.manual !== undefined && !entry.manual.reversed && entry.manual.reverses === null;

export function JournalTab({
  dbCall,
  version,
  days,
  today,
  notify,
  onChanged,
}: Omit<TabProps, "onOpen"> & { today: string; notify: Notify; onChanged: () => void }) {
  const [writing, setWriting] = useState(false);
  const load = useAccountsQuery(
    () => dbCall("getJournal", { ...days, limit: 300 }),
    [dbCall, version, days.from_day, days.to_day],
  );

  const reverse = async (entry: Entry) => {
    const id = entry.manual!.id;
    const reason = await promptText(
      `عكس القيد ${id}: «${entry.memo}». يُكتب قيد معاكس اليوم ويبقى الأصلي في السجل. ما السبب؟`,
    );
    if (reason === null || !reason.trim()) return;
    try {
      await dbCall("reverseJournalEntry", { id, reason });
    } catch (error) {
      notify(failureText(error, "تعذّر عكس القيد"), "err");
      return;
    }
    notify(`عُكس القيد ${id}`);
    onChanged();
  };

  const body = () => {
    const waiting = notReady(load);
    if (waiting || load.kind !== "ready") return waiting;
    const { entries, total } = load.value;
    if (entries.length === 0)
      return <div className="empty-state compact">لا قيود في هذه الفترة</div>;
    return (
      <>
        {total > entries.length && (
          <p className="derived-note">
            آخر {entries.length} قيد من {total}. اختر فترة أقصر لترى غيرها.
          </p>
        )}
        <ol className="journal-entries">
          {entries.map((entry) => (
            <li key={entry.key} className={entry.manual ? "journal-entry manual" : "journal-entry"}>
              <div className="journal-entry-head">
                <div>
                  <strong>{entry.memo}</strong>
                  <small>
                    {formatDate(entry.date)} {formatTime(entry.date)}
                    {entry.manual && ` · قيد يدوي ${entry.manual.id}`}
                    {entry.manual?.reversed && " · عُكس"}
                  </small>
                </div>
                {reversible(entry) && (
                  <button type="button" className="row-action" onClick={() => void reverse(entry)}>
                    <RotateCcw size={15} aria-hidden="true" /> عكس
                  </button>
                )}
              </div>
              <table className="journal-lines">
                <thead>
                  <tr>
                    <th>الرمز</th>
                    <th>الحساب</th>
                    <th>مدين</th>
                    <th>دائن</th>
                  </tr>
                </thead>
                <tbody>
                  {entry.lines.map((line, index) => (
                    <tr key={index}>
                      <td>{line.code}</td>
                      <td>{line.name}</td>
                      <td>{amountText(line.debit)}</td>
                      <td>{amountText(line.credit)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </li>
          ))}
        </ol>
      </>
    );
  };

  return (
    <section className="panel accounts-tab">
      <div className="panel-title">
        القيود
        <button type="button" className="secondary-button" onClick={() => setWriting(true)}>
          <Plus size={16} aria-hidden="true" /> قيد يدوي
        </button>
      </div>
      {writing && (
        <JournalEntryForm
          dbCall={dbCall}
          today={today}
          notify={notify}
          onClose={() => setWriting(false)}
          onPosted={() => {
            setWriting(false);
            onChanged();
          }}
        />
      )}
      {body()}
    </section>
  );
}
