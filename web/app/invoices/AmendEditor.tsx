// Changes a posted invoice into a new revision: quantities, prices, removed and added lines.
import { Minus, Plus, X } from "lucide-react";
import { useCallback, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseQty, round2 } from "../../domain/money";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { formatMoney, formatNumber } from "../format/format";
import { askQuantity } from "../pos/addProduct";
import { modifiersLine, type Modifier } from "../shared/modifiers";
import { Modal } from "../ui/Modal";
import { NumberInput } from "../ui/NumberInput";
import { lineBounds } from "../ui/typedNumber";
import { isMeasured } from "../../domain/measuredUnits";
import {
  addToLines,
  type AmendLine,
  amendedTotal,
  TOO_LARGE_TEXT,
  workingLines,
} from "./amendLines";
import { useOpenAmendment } from "./openAmendment";
import { ProductAdder } from "./ProductAdder";
import { errorText, type Notify, saveAmendment } from "./saveAmendment";

interface AmendEditorProps {
  invoice: InvoiceRecord;
  products: readonly ProductRecord[];
  notify: Notify;
  onSaved: () => void;
  onClose: () => void;
}

function differenceText(credit: boolean, difference: number): string {
  if (credit) return difference > 0 ? "يُضاف إلى حساب الزبون" : "يُخصم من حساب الزبون";
  return difference > 0 ? "اقبض من الزبون" : "أرجع للزبون";
}

export function AmendEditor({ invoice, products, notify, onSaved, onClose }: AmendEditorProps) {
  const [items, setItems] = useState<AmendLine[]>(() => workingLines(invoice.items));
  const [saving, setSaving] = useState(false);
  const credit = invoice.payment === "debt";

  const addProduct = useCallback(
    async (product: ProductRecord) => {
      const qty = await askQuantity(product);
      if (!qty.ok) {
        if (qty.error) notify(qty.error, "err");
        return;
      }
      setItems((before) => addToLines(before, product, qty.value));
      notify(`تمت إضافة ${product.name}`);
    },
    [notify],
  );
  useOpenAmendment((product) => void addProduct(product));

  const change = (index: number, patch: Partial<AmendLine>) =>
    setItems((before) => before.map((item, at) => (at === index ? { ...item, ...patch } : item)));
  const remove = (index: number) => setItems((before) => before.filter((_, at) => at !== index));
  const step = (index: number, by: number) => {
    const qty = parseQty(String(items[index].qty)) + by;
    if (qty <= 0) remove(index);
    else change(index, { qty });
  };

  const after = amendedTotal(invoice, items);
  const difference = after === null ? 0 : round2(after - invoice.total);
  const canSave = !saving && after !== null && items.some((item) => item.qty > 0);

  const save = async () => {
    setSaving(true);
    try {
      await saveAmendment(invoice, items, notify);
      onSaved();
    } catch (error) {
      notify(errorText(error, "تعذّر حفظ التعديل"), "err");
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal title={`تعديل ${invoice.id}`} onClose={onClose}>
      <div className="amend-editor">
        <p className="amend-note">
          غيّر الكمية أو السعر، أو احذف صنفًا، أو أضف صنفًا. تبقى الفاتورة الأصلية في السجل معلَّمة
          «معدّلة»، ويُصحَّح المخزون{credit ? " وحساب الزبون" : ""} تلقائيًا.
        </p>
        {items.length === 0 && (
          <div className="amend-warning">
            الفاتورة بلا أصناف. لإلغائها استخدم زر الإلغاء في قائمة الفواتير.
          </div>
        )}
        <div className="amend-lines">
          {items.map((item, index) => {
            const extras = modifiersLine(item.modifiers as Modifier[] | undefined);
            const bounds = lineBounds(item.qty, item.price);
            return (
              <div className="amend-line" key={item.id ?? `new:${item.product_id}:${index}`}>
                <div className="amend-name">
                  <strong>{item.name}</strong>
                  {extras && <small>{extras}</small>}
                </div>
                <div className="amend-qty">
                  {isMeasured(item.unit) ? (
                    <NumberInput
                      aria-label={`كمية ${item.name}`}
                      {...bounds.qty}
                      value={item.qty}
                      onValue={(qty) => change(index, { qty })}
                    />
                  ) : (
                    <>
                      <button
                        type="button"
                        className="icon-button"
                        aria-label={`أنقص ${item.name}`}
                        onClick={() => step(index, -1)}
                      >
                        <Minus size={16} aria-hidden="true" />
                      </button>
                      <span>{formatNumber(item.qty)}</span>
                      <button
                        type="button"
                        className="icon-button"
                        aria-label={`زد ${item.name}`}
                        disabled={item.qty + 1 > (bounds.qty.max ?? Infinity)}
                        onClick={() => step(index, 1)}
                      >
                        <Plus size={16} aria-hidden="true" />
                      </button>
                    </>
                  )}
                </div>
                <label className="amend-price">
                  السعر
                  <NumberInput
                    aria-label={`سعر ${item.name}`}
                    {...bounds.price}
                    value={item.price}
                    onValue={(price) => change(index, { price })}
                  />
                </label>
                <strong className="amend-total">
                  {formatMoney(round2(item.price * item.qty))}
                </strong>
                <button
                  type="button"
                  className="icon-button"
                  aria-label={`احذف ${item.name}`}
                  onClick={() => remove(index)}
                >
                  <X size={16} aria-hidden="true" />
                </button>
              </div>
            );
          })}
        </div>
        <ProductAdder
          products={products}
          onAdd={(product) => void addProduct(product)}
          notify={notify}
        />
        <div className="amend-summary">
          <span>
            قبل التعديل <strong>{formatMoney(invoice.total)}</strong>
          </span>
          <span>
            بعد التعديل <strong>{after === null ? TOO_LARGE_TEXT : formatMoney(after)}</strong>
          </span>
          {difference !== 0 && (
            <span className="amend-difference">
              {formatMoney(Math.abs(difference))} {differenceText(credit, difference)}
            </span>
          )}
        </div>
        <div className="button-grid">
          <button
            type="button"
            className="primary-button"
            disabled={!canSave}
            onClick={() => void save()}
          >
            {" حفظ التعديل"}
          </button>
          <button type="button" className="secondary-button" onClick={onClose}>
            إلغاء
          </button>
        </div>
      </div>
    </Modal>
  );
}
