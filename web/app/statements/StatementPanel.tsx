import { Copy, FileDown, ImageDown, MessageCircle } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { openWhatsApp } from "../shared/openWhatsApp";
import { localDateKey } from "../../domain/dates";
import { statementImageRefusal, type StatementShop } from "../../domain/documents/statementLayout";
import {
  CLIENT_STATEMENT_WORDS,
  groupedWhole,
  SUPPLIER_STATEMENT_WORDS,
  type StatementPeriod,
} from "../../domain/documents/statementText";
import { statementPng } from "../documents/statementImages";
import { failureText, type DbCall } from "../products/productsPageProps";
import { ChoiceChips } from "../ui/ChoiceChips";
import { promptText } from "../ui/dialogs/dialogQueue";
import { savedFileText } from "../shared/savedPath";
import { copyStatementImage, saveStatementFile } from "./statementOutputs";
import { tableLines, type PanelStatement, type PanelStatementRow } from "./statementRows";
import { statementFailure, statementWhatsAppLink, type StatementParty } from "./statementShare";
import { StatementTable } from "./StatementTable";
import { useStatement } from "./useStatement";
import { DayField } from "../ui/DayField";
import { NotLoaded } from "../ui/NotLoaded";

export interface StatementPanelProps {
  person: { id: string | number; name: string; phone?: string | null };
  shop: StatementShop;
  party: StatementParty;
  /** Called after the panel changed the books (a voided purchase). */
  onChange?: () => void;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
}

const PERIODS = [
  ["all", "كل الحساب"],
  ["month", "هذا الشهر"],
  ["last", "الشهر الماضي"],
  ["custom", "من تاريخ إلى تاريخ"],
] as const;

const monthStartKey = () => `${localDateKey(new Date()).slice(0, 7)}-01`;
const PREPARE_FAILED = "تعذّر تجهيز الكشف";

/** A customer's or supplier's statement, sent on WhatsApp, copied as a picture or saved. */
export function StatementPanel({
  person,
  shop,
  party,
  onChange,
  dbCall,
  notify,
}: StatementPanelProps) {
  const [period, setPeriod] = useState<StatementPeriod>("all");
  const [fromDay, setFromDay] = useState(monthStartKey);
  const [toDay, setToDay] = useState(() => localDateKey(new Date()));
  const [withItems, setWithItems] = useState(true);
  const [busy, setBusy] = useState(false);
  const words = party === "client" ? CLIENT_STATEMENT_WORDS : SUPPLIER_STATEMENT_WORDS;
  const { load, pending, reload } = useStatement(dbCall, {
    party,
    personId: person.id,
    period,
    fromDay,
    toDay,
  });
  const look = { labels: words, items: withItems };
  const shown = load.kind === "ready" ? load.statement : null;
  // Known from the rows as they arrive, so a statement of years is refused at the press; and a
  // toast or a press redraws none of its table.
  const refusal = useMemo(
    () => (shown ? statementImageRefusal(shown, withItems) : null),
    [shown, withItems],
  );
  const lines = useMemo(
    () => (shown ? tableLines(shown, words, withItems) : []),
    [shown, words, withItems],
  );

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      notify(statementFailure(error, PREPARE_FAILED), "err");
    } finally {
      setBusy(false);
    }
  };

  /** Starts the picture and the clipboard write inside the click; null when it cannot be one picture. */
  const startCopy = (shown: PanelStatement): Promise<void> | null => {
    if (refusal) {
      notify(refusal, "err");
      return null;
    }
    return copyStatementImage(statementPng(shown, shop, look));
  };

  const copy = (shown: PanelStatement) => {
    const copied = startCopy(shown);
    if (!copied) return;
    void run(async () => {
      await copied;
      notify("نُسخ الكشف صورة: الصقه في محادثة واتساب بـ Ctrl+V");
    });
  };

  const whatsapp = (shown: PanelStatement) => {
    const copied = refusal ? null : copyStatementImage(statementPng(shown, shop, look));
    void run(async () => {
      const pasted = copied
        ? await copied.then(
            () => true,
            () => false,
          )
        : false;
      if (!(await openWhatsApp(statementWhatsAppLink(shown, party, shop.name ?? ""), notify)))
        return;
      notify(
        pasted
          ? "نُسخ الكشف صورة: الصقه في المحادثة بـ Ctrl+V"
          : "فُتح واتساب. احفظ الكشف صورة ثم أرسله",
      );
    });
  };

  const save = (shown: PanelStatement, kind: "pdf" | "png") => {
    if (kind === "png" && refusal) return notify(refusal, "err");
    void run(async () => {
      const path = await saveStatementFile(kind, shown, shop, look);
      if (path) notify(savedFileText("حُفظ الكشف", path));
    });
  };

  const voidPurchase = useCallback(
    async (row: PanelStatementRow, label: string) => {
      const reason = await promptText(`سبب إلغاء ${label} (يخرج ما وصل منه من المخزون)`);
      if (reason === null) return;
      if (!reason.trim()) return notify("اكتب سبب الإلغاء", "err");
      setBusy(true);
      try {
        await dbCall("voidPurchase", { id: String(row.purchase_id), reason: reason.trim() });
        notify(`أُلغي ${label}`);
        reload();
        onChange?.();
      } catch (error) {
        notify(failureText(error, "تعذّر الإلغاء"), "err");
      } finally {
        setBusy(false);
      }
    },
    [dbCall, notify, reload, onChange],
  );
  const onVoid = useMemo(
    () =>
      party === "supplier"
        ? (row: PanelStatementRow, label: string) => void voidPurchase(row, label)
        : null,
    [party, voidPurchase],
  );

  const body = () => {
    if (!shown) {
      const failure = load.kind === "failed" ? load.message : null;
      return <NotLoaded failure={failure} loading="جارٍ تجهيز الكشف…" onRetry={reload} />;
    }
    // While another period loads, the old one stays dimmed and cannot be sent or saved.
    const idle = busy || pending;
    return (
      <div className={pending ? "report-stale" : undefined} aria-busy={pending}>
        <div className="statement-summary">
          <span>
            {words.up}: <strong>{groupedWhole(shown.debit)}</strong>
          </span>
          <span>
            {words.down}: <strong>{groupedWhole(shown.credit)}</strong>
          </span>
          <span>
            الرصيد: <strong>{words.balanceText(shown.closing)}</strong>
          </span>
        </div>
        <div className="form-actions">
          <button
            type="button"
            className="secondary-button"
            disabled={idle}
            onClick={() => whatsapp(shown)}
          >
            <MessageCircle size={16} aria-hidden="true" /> واتساب
          </button>
          <button
            type="button"
            className="secondary-button"
            disabled={idle}
            onClick={() => copy(shown)}
          >
            <Copy size={16} aria-hidden="true" /> نسخ صورة
          </button>
          <button
            type="button"
            className="secondary-button"
            disabled={idle}
            onClick={() => save(shown, "pdf")}
          >
            <FileDown size={16} aria-hidden="true" /> حفظ PDF
          </button>
          <button
            type="button"
            className="secondary-button"
            disabled={idle}
            onClick={() => save(shown, "png")}
          >
            <ImageDown size={16} aria-hidden="true" /> حفظ صورة
          </button>
        </div>
        {lines.length > 0 && (
          <StatementTable lines={lines} words={words} busy={idle} onVoid={onVoid} />
        )}
        {shown.rows.length === 0 && (
          <div className="empty-state compact">لا حركات في هذه الفترة</div>
        )}
      </div>
    );
  };

  return (
    <section className="panel statement-panel">
      <ChoiceChips label="الفترة" value={period} options={PERIODS} onChange={setPeriod} />
      {period === "custom" && (
        <div className="form-actions">
          <label>
            من
            <DayField value={fromDay} onValue={setFromDay} />
          </label>
          <label>
            إلى
            <DayField value={toDay} onValue={setToDay} />
          </label>
        </div>
      )}
      <label className="check-line">
        <input
          type="checkbox"
          checked={withItems}
          onChange={(e) => setWithItems(e.target.checked)}
        />
        {party === "client" ? "الأصناف تحت كل فاتورة" : "الأصناف تحت كل توريد"}
      </label>
      {body()}
    </section>
  );
}
