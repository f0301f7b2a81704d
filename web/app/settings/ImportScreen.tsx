import { useState, type ChangeEvent } from "react";
import type { ProductCandidate } from "../../domain/sheets/candidateRows";
import { FIELDS_OF, type ImportField } from "../../domain/sheets/headerSynonyms";
import { dbCall } from "../../boot/desktopCall";
import { formatNumber } from "../format/format";
import { failureText } from "../products/productsPageProps";
import { ChoiceChips } from "../ui/ChoiceChips";
import { FilePickButton } from "../ui/FilePickButton";
import {
  clientResultLine,
  columnCount,
  columnLabel,
  fieldLabel,
  HEADER_CHOICE_ROWS,
  headerRowLabel,
  productResultLine,
  moveLabel,
  readyLine,
  rowNotesLine,
} from "./importPanelText";
import { moveClients, moveProducts, type RefusedRow } from "./importMove";
import { useSheetImport } from "./useSheetImport";

export interface ImportScreenProps {
  token: string;
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
  restaurant: boolean;
}

const PREVIEW_ROWS = 8;
const ACCEPTED = ".xlsx,.xls,.csv,.txt,.htm,.html,.xml";
const IMPORT_KINDS = [
  ["products", "الأصناف"],
  ["clients", "الزبائن وديونهم"],
] as const;

const shown = (value: unknown): string =>
  typeof value === "number"
    ? formatNumber(value)
    : value === null || value === undefined
      ? ""
      : String(value);

/** The settings panel that brings products or customers' balances from another program's file. */
export function ImportScreen({ token, notify, refreshAll, restaurant }: ImportScreenProps) {
  const state = useSheetImport(notify);
  const { kind, sheet, candidates, columns } = state;
  const [result, setResult] = useState("");
  const [updatePrices, setUpdatePrices] = useState(false);
  const [sending, setSending] = useState(false);
  /** Items moved so far while sending. */
  const [moved, setMoved] = useState(0);

  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset, so choosing the same file again is a change too.
    event.target.value = "";
    if (!file) return;
    setResult("");
    await state.load(file);
  };

  const send = async () => {
    if (!sheet || !candidates) return;
    setSending(true);
    setMoved(0);
    const { items, itemRows, skipped, cut } = candidates;
    try {
      let line: string;
      let refused: RefusedRow[];
      if (kind === "products") {
        // A restaurant's menu tracks stock when any row of the file has a quantity, whichever
        // slice that row travels in.
        const withQuantities = (items as ProductCandidate[]).some((item) => item.qty !== null);
        const answer = await moveProducts({
          items,
          itemRows,
          progress: setMoved,
          send: (slice) =>
            dbCall(
              "importProducts",
              {
                items: slice,
                update_prices: updatePrices,
                source: sheet.name,
                quantities_in_file: withQuantities,
              },
              token,
            ),
        });
        [line, refused] = [productResultLine(answer), answer.invalid];
      } else {
        const answer = await moveClients({
          items,
          itemRows,
          progress: setMoved,
          send: (slice) => dbCall("importClients", { clients: slice, source: sheet.name }, token),
        });
        [line, refused] = [clientResultLine(answer), answer.invalid];
      }
      const notes = rowNotesLine(kind, { skipped, refused, cut }, restaurant);
      if (notes) line += ` ما تُرك من الملف أو قُصّ: ${notes}`;
      setResult(line);
      notify(line);
      state.drop();
      await refreshAll();
    } catch (error) {
      // What arrived stays; the same file sent again adds only what is missing.
      notify(failureText(error, "تعذّر النقل"), "err");
    } finally {
      setSending(false);
    }
  };

  const previewFields: Array<{ field: string; label: string }> = FIELDS_OF[kind]
    .filter(
      (field) =>
        columns[field] !== undefined &&
        (kind === "products" || (field !== "debit" && field !== "credit")),
    )
    .map((field) => ({ field, label: fieldLabel(kind, field, restaurant).replace(" *", "") }));
  if (
    kind === "clients" &&
    columns.balance === undefined &&
    (columns.debit !== undefined || columns.credit !== undefined)
  ) {
    previewFields.push({ field: "balance", label: "الرصيد" });
  }

  const setColumn = (field: ImportField, value: string) => {
    const next = { ...columns };
    if (value === "") delete next[field];
    else next[field] = Number(value);
    state.setColumns(next);
  };

  const columnsShown = sheet ? columnCount(sheet.rows, state.headerIndex) : 0;
  const notesLine = candidates ? rowNotesLine(kind, candidates, restaurant) : "";
  return (
    <section className="panel import-panel">
      <h3>نقل البيانات من برنامج آخر</h3>
      <p className="muted">
        {`من الأمين أو الرشيد أو أي برنامج: صدّر ${
          kind === "products" ? "تقرير المواد (جرد المواد أو دليل المواد)" : "تقرير أرصدة الزبائن"
        } إلى Excel أو CSV، ثم اختر الملف هنا. تُعرف الأعمدة وحدها من أسمائها، فراجعها قبل النقل.`}
      </p>
      <ChoiceChips
        label="ماذا تنقل"
        className="form-actions"
        value={kind}
        options={IMPORT_KINDS}
        onChange={(choice) => {
          setResult("");
          state.chooseKind(choice);
        }}
      />
      <FilePickButton accept={ACCEPTED} onPick={pick}>
        {sheet?.name ?? "اختر الملف"}
      </FilePickButton>
      {state.progress && (
        <p className="muted import-progress" role="status">
          {state.progress.stage === "file"
            ? `يُقرأ الملف… ${formatNumber(state.progress.rows)} سطر`
            : `يُفحص ${formatNumber(state.progress.rows)} سطر من ${formatNumber(sheet?.rows.length ?? 0)}`}
        </p>
      )}

      {sheet && (
        <>
          {state.note && <p className="muted">{state.note}</p>}
          <label>
            سطر العناوين
            <select
              value={state.headerIndex}
              onChange={(event) => state.setHeaderIndex(Number(event.target.value))}
            >
              {sheet.rows.slice(0, HEADER_CHOICE_ROWS).map((row, index) => (
                <option key={index} value={index}>
                  {headerRowLabel(row, index)}
                </option>
              ))}
            </select>
          </label>
          <div className="g2">
            {FIELDS_OF[kind].map((field) => (
              <label key={field}>
                {fieldLabel(kind, field, restaurant)}
                <select
                  value={columns[field] ?? ""}
                  onChange={(event) => setColumn(field, event.target.value)}
                >
                  <option value="">—</option>
                  {Array.from({ length: columnsShown }, (_, column) => (
                    <option key={column} value={column}>
                      {columnLabel(sheet.rows, state.headerIndex, column)}
                    </option>
                  ))}
                </select>
              </label>
            ))}
          </div>
          {columns.name === undefined ? (
            <p className="muted">{`اختر عمود ${fieldLabel(kind, "name", restaurant)}.`}</p>
          ) : !candidates ? null : (
            <>
              <p className="import-ready">{readyLine(kind, candidates)}</p>
              {notesLine && <p className="muted import-rows">{notesLine}</p>}
              <div className="table-wrap">
                <table className="import-preview">
                  <thead>
                    <tr>
                      {previewFields.map(({ field, label }) => (
                        <th key={field}>{label}</th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {candidates.items.slice(0, PREVIEW_ROWS).map((item, index) => (
                      <tr key={index}>
                        {previewFields.map(({ field }) => (
                          <td key={field}>
                            {shown((item as unknown as Record<string, unknown>)[field])}
                          </td>
                        ))}
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            </>
          )}
          {kind === "products" ? (
            <label className="product-check">
              <input
                type="checkbox"
                checked={updatePrices}
                onChange={(event) => setUpdatePrices(event.target.checked)}
              />
              حدّث أسعار الأصناف الموجودة من قبل (بالرمز نفسه، أو بالاسم إن لم يكن لها رمز). الكميات
              لا تتغير.
            </label>
          ) : (
            <p className="muted">
              الرصيد يدخل حساب الزبون «رصيدًا افتتاحيًا» ويظهر في كشف حسابه. الزبون الموجود من قبل
              (بالهاتف أو بالاسم) يُترك ورصيده كما هو.
            </p>
          )}
          {sending && (
            <p className="import-progress" role="status">
              {`نُقل ${formatNumber(moved)} من ${formatNumber(candidates?.items.length ?? 0)} سطر`}
            </p>
          )}
          <div className="form-actions">
            <button
              type="button"
              className="primary-button"
              disabled={sending || !candidates || candidates.items.length === 0}
              onClick={send}
            >
              {sending ? "يُنقل…" : moveLabel(kind, candidates?.items.length ?? 0)}
            </button>
            <button
              type="button"
              className="secondary-button"
              disabled={sending}
              onClick={state.drop}
            >
              إلغاء
            </button>
          </div>
        </>
      )}
      {result && <p className="import-result">{result}</p>}
    </section>
  );
}
