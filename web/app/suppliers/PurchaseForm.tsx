import { useState } from "react";
import { formatMoney } from "../format/format";
import { failureText } from "../products/productsPageProps";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS } from "../ui/typedNumber";
import { linesTotal, type PanelLine, purchaseLineValue, withProduct } from "./panelLines";
import { ProductSearch } from "./ProductSearch";
import type { SupplierPanelProps } from "./supplierPanelProps";
import { useSuppliedProducts } from "./useSuppliedProducts";
import { LineQtyCostCells } from "./LineQtyCostCells";
import { RemoveLineCell } from "./RemoveLineCell";
import { DayField } from "../ui/DayField";

/** A delivery from the supplier: its lines enter stock at their prices; what is unpaid is owed. */
export function PurchaseForm({
  supplier,
  products,
  dbCall,
  notify,
  onDone,
}: SupplierPanelProps & { onDone: () => void }) {
  const supplied = useSuppliedProducts(dbCall, supplier.id, notify).supplied ?? [];
  const [lines, setLines] = useState<PanelLine[]>([]);
  const [paid, setPaid] = useState(0);
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const total = linesTotal(lines);
  const rest = Math.round((total - paid) * 100) / 100;

  const editLine = (id: string, change: Partial<PanelLine>) =>
    setLines(lines.map((line) => (line.product_id === id ? { ...line, ...change } : line)));

  const save = async () => {
    if (lines.length === 0) return notify("أضف صنفًا واحدًا على الأقل", "err");
    if (lines.some((line) => !(line.qty > 0))) return notify("اكتب كمية كل صنف", "err");
    if (paid > total) return notify("المدفوع أكثر من قيمة التوريد", "err");
    setSaving(true);
    try {
      const answer = await dbCall("recordPurchase", {
        supplier_id: supplier.id,
        lines: lines.map((line) => ({
          product_id: line.product_id,
          qty: line.qty,
          cost: line.cost,
          expiry_date: line.expiry_date || null,
        })),
        paid,
        note,
      });
      const owed = Math.round((answer.total - answer.paid) * 100) / 100;
      notify(
        `سُجّل التوريد ${answer.number} ودخل المخزون` +
          (owed > 0 ? `، وبقي له علينا ${formatMoney(owed)}` : ""),
      );
    } catch (error) {
      notify(failureText(error, "تعذّر تسجيل التوريد"), "err");
      setSaving(false);
      return;
    }
    setSaving(false);
    onDone();
  };

  return (
    <div className="supplier-panel purchase-form">
      <ProductSearch
        label="الصنف (اسم أو باركود)"
        products={products}
        supplied={supplied}
        notify={notify}
        onAdd={(product) => setLines((current) => withProduct(current, product, supplied))}
      />
      <div className="table-wrap">
        <table>
          <thead>
            <tr>
              <th>الصنف</th>
              <th>الكمية</th>
              <th>سعر الوحدة</th>
              <th>الصلاحية (اختياري)</th>
              <th>المجموع</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lines.length === 0 ? (
              <tr>
                <td colSpan={6} className="empty-state compact">
                  ابحث عن صنف أو امسح باركوده لإضافته
                </td>
              </tr>
            ) : (
              lines.map((line) => (
                <tr key={line.product_id}>
                  <td className="purchase-name">
                    {line.name} <small>{line.unit}</small>
                  </td>
                  <LineQtyCostCells
                    line={line}
                    onEdit={(change) => editLine(line.product_id, change)}
                  />
                  <td>
                    <DayField
                      aria-label={`صلاحية ${line.name}`}
                      value={line.expiry_date}
                      onValue={(day) => editLine(line.product_id, { expiry_date: day })}
                    />
                  </td>
                  <td className="purchase-sum">{formatMoney(purchaseLineValue(line))}</td>
                  <RemoveLineCell
                    name={line.name}
                    onRemove={() => setLines(lines.filter((l) => l.product_id !== line.product_id))}
                  />
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <p className="panel-total">
        قيمة التوريد <strong>{formatMoney(total)}</strong>
      </p>
      <div className="g2 purchase-paid">
        <label>
          المدفوع الآن
          <NumberInput value={paid} {...AMOUNT_BOUNDS} onValue={setPaid} />
        </label>
        <div className="button-grid">
          <button type="button" className="ghost-button" onClick={() => setPaid(0)}>
            آجل كله
          </button>
          <button type="button" className="ghost-button" onClick={() => setPaid(total)}>
            مدفوع كله
          </button>
        </div>
      </div>
      <label>
        ملاحظة (رقم فاتورة المورد مثلًا)
        <input value={note} onChange={(event) => setNote(event.target.value)} />
      </label>
      <p className="derived-note owed-note">
        {rest <= 0 || total === 0
          ? "لا يبقى له شيء من هذا التوريد."
          : `يبقى له علينا ${formatMoney(rest)}.`}{" "}
        الأصناف تدخل المخزون، وسعر شرائها يصير هذا السعر.
      </p>
      <button
        type="button"
        className="primary-button"
        disabled={saving || lines.length === 0}
        onClick={() => void save()}
      >
        تسجيل التوريد
      </button>
    </div>
  );
}
