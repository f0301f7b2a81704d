import { useCallback, useEffect, useState } from "react";
import type { ActionAnswer } from "../../backend/actions/actionTable";
import {
  DAMAGE_REASONS,
  type DamageReason,
  damageReasonLabel,
} from "../../domain/purchasing/damageReasons";
import { formatMoney, formatNumber, formatShortDay } from "../format/format";
import { failureText } from "../products/productsPageProps";
import { ChoiceChips } from "../ui/ChoiceChips";
import { NotLoaded } from "../ui/NotLoaded";
import { promptText } from "../ui/dialogs/dialogQueue";
import { linesTotal, type PanelLine, purchaseLineValue, withProduct } from "./panelLines";
import { ProductSearch } from "./ProductSearch";
import type { SupplierPanelProps } from "./supplierPanelProps";
import { useSuppliedProducts } from "./useSuppliedProducts";
import { LineQtyCostCells } from "./LineQtyCostCells";
import { RemoveLineCell } from "./RemoveLineCell";

type DamageRecord = ActionAnswer<"getSupplierDamages">[number];

const QUICK_PICKS = 12;
const WHO_BEARS = [
  ["supplier", "المورد يعوّضه"],
  ["shop", "خسارة على المحل"],
] as const;

/** Goods of the supplier that went bad: out of stock, and either off his account or a loss. */
export function DamagesPanel({
  supplier,
  products,
  dbCall,
  notify,
  onChanged,
}: SupplierPanelProps & { onChanged?: () => void }) {
  // Recording or voiding damage moves stock: the "عندك" figures are read again after each.
  const [stockMoved, setStockMoved] = useState(0);
  const supplied = useSuppliedProducts(dbCall, supplier.id, notify, stockMoved).supplied ?? [];
  const [lines, setLines] = useState<PanelLine[]>([]);
  const [reason, setReason] = useState<DamageReason>("damaged");
  const [compensated, setCompensated] = useState(true);
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const [history, setHistory] = useState<DamageRecord[] | null>(null);
  const [historyError, setHistoryError] = useState("");
  const total = linesTotal(lines);
  const byId = new Map(products.map((p) => [p.id, p]));

  const loadHistory = useCallback(async () => {
    try {
      setHistory(await dbCall("getSupplierDamages", { supplier_id: supplier.id }));
      setHistoryError("");
    } catch (error) {
      setHistoryError(failureText(error, "تعذّر جلب سجلات التالف"));
    }
  }, [dbCall, supplier.id]);
  useEffect(() => {
    void loadHistory();
  }, [loadHistory]);

  const add = (id: string) => {
    const product = byId.get(id);
    if (product) setLines((current) => withProduct(current, product, supplied));
  };
  const editLine = (id: string, change: Partial<PanelLine>) =>
    setLines(lines.map((line) => (line.product_id === id ? { ...line, ...change } : line)));

  const save = async () => {
    if (lines.length === 0) return notify("أضف صنفًا واحدًا على الأقل", "err");
    if (lines.some((line) => !(line.qty > 0))) return notify("اكتب كمية كل صنف", "err");
    setSaving(true);
    try {
      const answer = await dbCall("recordDamage", {
        supplier_id: supplier.id,
        lines: lines.map((line) => ({
          product_id: line.product_id,
          qty: line.qty,
          cost: line.cost,
        })),
        reason,
        compensated,
        note,
      });
      notify(
        `سُجّل التالف ${answer.number} وخرج من المخزون` +
          (answer.compensated
            ? `، ونقص ${formatMoney(answer.total)} مما له علينا`
            : "، وهو خسارة على المحل"),
      );
    } catch (error) {
      notify(failureText(error, "تعذّر تسجيل التالف"), "err");
      setSaving(false);
      return;
    }
    setSaving(false);
    setLines([]);
    setNote("");
    setStockMoved((count) => count + 1);
    onChanged?.();
    await loadHistory();
  };

  const voidRecord = async (record: DamageRecord) => {
    const why = await promptText(`سبب إلغاء التالف ${record.number} (تعود أصنافه إلى المخزون)`);
    if (why === null) return;
    if (!why.trim()) return notify("اكتب سبب الإلغاء", "err");
    try {
      await dbCall("voidDamage", { id: record.id, reason: why });
      notify(`أُلغي التالف ${record.number}`);
      setStockMoved((count) => count + 1);
      onChanged?.();
    } catch (error) {
      notify(failureText(error, "تعذّر الإلغاء"), "err");
    }
    await loadHistory();
  };

  const listed = new Set(lines.map((line) => line.product_id));
  const quickPicks = supplied
    .filter((p) => !listed.has(p.product_id) && byId.has(p.product_id))
    .slice(0, QUICK_PICKS);

  return (
    <div className="supplier-panel damages-panel">
      <ProductSearch
        label="الصنف التالف (اسم أو باركود)"
        products={products}
        supplied={supplied}
        notify={notify}
        onAdd={(product) => add(product.id)}
        whenEmpty={
          quickPicks.length > 0 && (
            <div className="ptab2 quick-picks">
              {quickPicks.map((p) => (
                <button
                  key={p.product_id}
                  type="button"
                  className="chip"
                  onClick={() => add(p.product_id)}
                >
                  {p.name}
                  {p.track_stock && <small> عندك {formatNumber(p.qty)}</small>}
                </button>
              ))}
            </div>
          )
        }
      />
      <div className="table-wrap">
        <table>
          <thead>
            <tr>
              <th>الصنف</th>
              <th>الكمية التالفة</th>
              <th>سعر الشراء</th>
              <th>القيمة</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lines.length === 0 ? (
              <tr>
                <td colSpan={5} className="empty-state compact">
                  اختر ما تلف من أصنافه، أو ابحث عن صنف آخر
                </td>
              </tr>
            ) : (
              lines.map((line) => {
                const product = byId.get(line.product_id);
                const short = product?.track_stock === true && line.qty > product.qty;
                return (
                  <tr key={line.product_id}>
                    <td className={short ? "line-warning" : undefined}>
                      {line.name} <small>{line.unit}</small>
                      {product?.track_stock && (
                        <small>
                          {" "}
                          · عندك {formatNumber(product.qty)}
                          {short && " (أقل من التالف)"}
                        </small>
                      )}
                    </td>
                    <LineQtyCostCells
                      line={line}
                      onEdit={(change) => editLine(line.product_id, change)}
                    />
                    <td>{formatMoney(purchaseLineValue(line))}</td>
                    <RemoveLineCell
                      name={line.name}
                      onRemove={() =>
                        setLines(lines.filter((l) => l.product_id !== line.product_id))
                      }
                    />
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      <p className="panel-total">
        قيمة التالف <strong>{formatMoney(total)}</strong>
      </p>
      <div className="g2">
        <label>
          السبب
          <select
            value={reason}
            onChange={(event) => setReason(event.target.value as DamageReason)}
          >
            {DAMAGE_REASONS.map((choice) => (
              <option key={choice} value={choice}>
                {damageReasonLabel(choice)}
              </option>
            ))}
          </select>
        </label>
        <ChoiceChips
          className="ptab2"
          value={compensated ? "supplier" : "shop"}
          options={WHO_BEARS}
          onChange={(choice) => setCompensated(choice === "supplier")}
        />
      </div>
      <label>
        ملاحظة (اختيارية)
        <input value={note} onChange={(event) => setNote(event.target.value)} />
      </label>
      <p className="derived-note">
        {compensated
          ? `الأصناف تخرج من المخزون، و${total > 0 ? formatMoney(total) : "قيمتها"} تنقص مما له علينا وتظهر في كشف حسابه.`
          : "الأصناف تخرج من المخزون، وحسابه لا يتغير. قيمتها خسارة على المحل في الحسابات."}
      </p>
      <button
        type="button"
        className="primary-button"
        disabled={saving}
        onClick={() => void save()}
      >
        تسجيل التالف
      </button>

      <section className="damage-history-section">
        <h3 className="panel-title">سجلات التالف السابقة</h3>
        {historyError || history === null ? (
          <NotLoaded failure={historyError || null} onRetry={() => void loadHistory()} />
        ) : history.length === 0 ? (
          <div className="empty-state compact">لا تالف مسجَّل لهذا المورد.</div>
        ) : (
          <ul className="damage-history">
            {history.map((record) => (
              <li
                key={record.id}
                className={record.voided ? "damage-record voided" : "damage-record"}
              >
                <div className="damage-record-head">
                  <strong>
                    {damageReasonLabel(record.reason)} {record.number}
                  </strong>
                  <small>
                    {formatShortDay(record.date)}
                    {record.by ? ` · ${record.by}` : ""}
                  </small>
                  <span className={`status-chip ${record.compensated ? "ok" : "warn"}`}>
                    {record.compensated ? "عوّضه المورد" : "خسارة على المحل"}
                  </span>
                  <span>{formatMoney(record.total)}</span>
                  {record.voided ? (
                    <span className="status-chip muted">
                      ملغى{record.void_reason ? `: ${record.void_reason}` : ""}
                    </span>
                  ) : (
                    <button
                      type="button"
                      className="row-action"
                      onClick={() => void voidRecord(record)}
                    >
                      إلغاء
                    </button>
                  )}
                </div>
                <small className="damage-items">
                  {record.items
                    .map((item) => `${item.name} × ${formatNumber(item.qty)}`)
                    .join("، ")}
                  {record.note ? ` · ${record.note}` : ""}
                </small>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
