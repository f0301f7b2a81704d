import { Plus, Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import {
  canSaveDraft,
  type DraftLine,
  draftSums,
  emptyLine,
  linesToPost,
  unbalancedBy,
  withSide,
} from "../../domain/ledger/journalDraft";
import { formatNumber } from "../format/format";
import { failureText, type DbCall } from "../products/productsPageProps";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS } from "../ui/typedNumber";
import { DayInput } from "./DayInput";
import type { Notify } from "./accountsTypes";
import { useAccountsQuery } from "./useAccountsQuery";

interface JournalEntryFormProps {
  dbCall: DbCall;
  today: string;
  notify: Notify;
  onClose: () => void;
  onPosted: () => void;
}

/** A manual entry: a day no later than today, a memo and balanced lines on accounts that take them. */
export function JournalEntryForm({
  dbCall,
  today,
  notify,
  onClose,
  onPosted,
}: JournalEntryFormProps) {
  const accounts = useAccountsQuery(() => dbCall("getAccounts", {}), [dbCall]);
  const [day, setDay] = useState(today);
  const [memo, setMemo] = useState("");
  // Each line keeps its own key, so removing one leaves the typed text of the others in place.
  const serial = useRef(2);
  const [lines, setLines] = useState<Array<DraftLine & { id: number }>>([
    { ...emptyLine(), id: 0 },
    { ...emptyLine(), id: 1 },
  ]);
  const [saving, setSaving] = useState(false);

  const offered =
    accounts.kind === "ready" ? accounts.value.accounts.filter((a) => a.manual && !a.group) : [];
  const sums = draftSums(lines);
  const difference = unbalancedBy(lines);
  const edit = (id: number, change: (line: DraftLine) => DraftLine) =>
    setLines((current) => current.map((line) => (line.id === id ? { ...change(line), id } : line)));

  const save = async () => {
    setSaving(true);
    try {
      const posted = await dbCall("postJournalEntry", { day, memo, lines: linesToPost(lines) });
      notify(`حُفظ القيد ${posted.id}`);
    } catch (error) {
      notify(failureText(error, "تعذّر حفظ القيد"), "err");
      setSaving(false);
      return;
    }
    onPosted();
  };

  return (
    <div className="journal-form">
      <div className="form-grid g2">
        <DayInput
          label="التاريخ"
          required
          value={day}
          today={today}
          onDay={(read) => setDay(read ?? today)}
        />
        <label>
          البيان
          <input
            autoFocus
            placeholder="مثلًا: إيداع رأس المال في البنك"
            value={memo}
            onChange={(event) => setMemo(event.target.value)}
          />
        </label>
      </div>
      <table className="journal-draft">
        <thead>
          <tr>
            <th>الحساب</th>
            <th>مدين</th>
            <th>دائن</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {lines.map((line, index) => {
            const n = index + 1;
            return (
              <tr key={line.id}>
                <td>
                  <select
                    aria-label={`حساب السطر ${n}`}
                    value={line.account}
                    onChange={(event) =>
                      edit(line.id, (l) => ({ ...l, account: event.target.value }))
                    }
                  >
                    <option value="">اختر الحساب</option>
                    {offered.map((account) => (
                      <option key={account.key} value={account.key}>
                        {account.code} — {account.name}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <NumberInput
                    aria-label={`مدين السطر ${n}`}
                    {...AMOUNT_BOUNDS}
                    value={line.debit}
                    onValue={(value) => edit(line.id, (l) => withSide(l, "debit", value))}
                  />
                </td>
                <td>
                  <NumberInput
                    aria-label={`دائن السطر ${n}`}
                    {...AMOUNT_BOUNDS}
                    value={line.credit}
                    onValue={(value) => edit(line.id, (l) => withSide(l, "credit", value))}
                  />
                </td>
                <td>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`احذف السطر ${n}`}
                    disabled={lines.length <= 2}
                    onClick={() =>
                      setLines((current) => current.filter((other) => other.id !== line.id))
                    }
                  >
                    <Trash2 size={15} aria-hidden="true" />
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
        <tfoot>
          <tr>
            <td>
              <button
                type="button"
                className="secondary-button"
                onClick={() =>
                  setLines((current) => [...current, { ...emptyLine(), id: serial.current++ }])
                }
              >
                <Plus size={15} aria-hidden="true" /> سطر
              </button>
            </td>
            <td className="draft-sum">{formatNumber(sums.debit)}</td>
            <td className="draft-sum">{formatNumber(sums.credit)}</td>
            <td />
          </tr>
        </tfoot>
      </table>
      {difference !== null && (
        <p className="derived-note warn">غير متوازن: الفرق {formatNumber(difference)}</p>
      )}
      {accounts.kind === "ready" && offered.length === 0 && (
        <p className="derived-note warn">
          لا حساب يقبل القيد اليدوي بعد. أضف حسابًا من «الشجرة» (مثل البنك أو رأس المال).
        </p>
      )}
      <p className="derived-note">
        القيد اليدوي لما يجري خارج البيع: بنك، رأس مال، قرض، سحب صاحب المحل من المحفظة… الصندوق
        والزبائن والمبيعات والمصاريف تأتي من شاشاتها وحدها. القيد لا يُعدَّل ولا يُحذف: الخطأ
        يُصحَّح بعكسه.
      </p>
      <div className="form-actions">
        <button
          type="button"
          className="primary-button"
          disabled={saving || !canSaveDraft(memo, lines)}
          onClick={() => void save()}
        >
          احفظ القيد
        </button>
        <button type="button" className="secondary-button" onClick={onClose}>
          إلغاء
        </button>
      </div>
    </div>
  );
}
