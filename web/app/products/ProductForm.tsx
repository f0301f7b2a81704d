import { type FormEvent, useEffect, useRef, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dollarPricing } from "../../domain/dollarPricing";
import { expiryText } from "../../domain/expiry";
import { MAX_QTY } from "../../domain/numberBounds";
import { formatNumber } from "../format/format";
import { PRODUCT_UNITS } from "../shared/constants";
import { productCategories } from "../shared/productCategories";
import { NumberInput } from "../ui/NumberInput";
import { RefusalNote } from "../ui/RefusalNote";
import { AMOUNT_BOUNDS, DOLLAR_BOUNDS, QTY_BOUNDS } from "../ui/typedNumber";
import {
  buildProductPayload,
  dollarDerivedPrices,
  draftOf,
  hidesStockFields,
  newDraft,
  type ProductDraft,
  type RefusedField,
} from "./productDraft";
import { type DbCall, failureText, type ProductsShop } from "./productsPageProps";
import { DayField } from "../ui/DayField";
import { useFormScans } from "./useFormScans";

interface ProductFormProps {
  shop: ProductsShop | null;
  products: ProductRecord[];
  restaurant: boolean;
  /** The product being edited; null adds a new one. */
  editing: ProductRecord | null;
  today: string;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onSaved: () => Promise<void>;
  /** Leaves the form unsaved; offered while a product is being edited. */
  onCancel?: () => void;
}

// The refusal a change of a field answers.
const REFUSAL_OF_KEY: Partial<Record<keyof ProductDraft, RefusedField>> = {
  code: "code",
  name: "name",
  sell: "sell",
  dollar_price: "sell",
};

function rateNote(rate: number, step: number): string {
  const rounding = step > 0 ? ` مع التقريب لأقرب ${formatNumber(step)}` : "";
  return `سعر الليرة يُحسب من الدولار بسعر صرف ${formatNumber(rate)} ل.س${rounding}، ويتحدث تلقائيًا عند تغيير سعر الصرف من الإعدادات.`;
}

export function ProductForm({
  shop,
  products,
  restaurant,
  editing,
  today,
  dbCall,
  notify,
  onSaved,
  onCancel,
}: ProductFormProps) {
  const [draft, setDraft] = useState<ProductDraft>(() =>
    editing ? draftOf(editing) : newDraft(restaurant),
  );
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState<{ field: RefusedField; message: string } | null>(null);
  const fieldsAt = useRef<Partial<Record<RefusedField, HTMLElement | null>>>({});
  const formRef = useRef<HTMLFormElement>(null);
  const codeField = useRef<HTMLInputElement>(null);
  useFormScans(formRef, codeField, notify);
  const set = <K extends keyof ProductDraft>(key: K, value: ProductDraft[K]) => {
    setDraft((current) => ({ ...current, [key]: value }));
    const field = REFUSAL_OF_KEY[key];
    if (field) setRefusal((current) => (current?.field === field ? null : current));
  };
  // A refused field comes into view with its words beside it, ready to be typed in.
  useEffect(() => {
    const at = refusal && fieldsAt.current[refusal.field];
    if (!at) return;
    at.scrollIntoView({ block: "center" });
    at.querySelector("input")?.focus({ preventScroll: true });
  }, [refusal]);
  const refusalAt = (field: RefusedField) => {
    if (refusal?.field !== field) return { note: null, input: {} };
    const id = `product-refusal-${field}`;
    return {
      note: <RefusalNote refusal={refusal.message} id={id} />,
      input: { "aria-invalid": true as const, "aria-describedby": id },
    };
  };
  const codeRefusal = refusalAt("code");
  const nameRefusal = refusalAt("name");
  const sellRefusal = refusalAt("sell");

  const pricing = dollarPricing(shop);
  const derived = dollarDerivedPrices(draft, pricing);
  const categories = productCategories(shop, products);
  const word = restaurant ? "صنف" : "منتج";
  const dish = restaurant && !draft.raw_material;
  const costWord = dish ? "الكلفة" : "سعر الشراء";
  const recipeCost = editing?.has_recipe === true;
  const showsMakeToOrder = restaurant || editing?.track_stock === false;
  const hidesStock = hidesStockFields(draft, restaurant);
  const showsUnit = !restaurant || draft.raw_material || draft.unit !== PRODUCT_UNITS[0];

  const newCode = async () => {
    try {
      const { code } = await dbCall("newProductCode", {});
      set("code", code);
    } catch {
      notify("تعذّر إنشاء الرمز", "err");
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const built = buildProductPayload(draft, {
      restaurant,
      pricing,
      categories,
      editing,
      now: new Date().toISOString(),
    });
    if (!built.ok) {
      setRefusal({ field: built.field, message: built.message });
      return;
    }
    setRefusal(null);
    setSaving(true);
    try {
      if (editing) await dbCall("updateProduct", { id: editing.id, upd: built.payload });
      else await dbCall("insertProduct", built.payload);
      notify(`${editing ? "تم تعديل ال" : "تم إضافة ال"}${word}`);
      await onSaved();
    } catch (error) {
      notify(failureText(error, `فشل حفظ ال${word}`), "err");
    } finally {
      setSaving(false);
    }
  };

  return (
    <form ref={formRef} className="panel form-grid product-form" onSubmit={submit} noValidate>
      {editing && <h3>تعديل {editing.name}</h3>}
      {!restaurant && (
        <div
          className="code-field"
          ref={(element) => {
            fieldsAt.current.code = element;
          }}
        >
          <label>
            الكود
            <input
              ref={codeField}
              value={draft.code}
              dir="ltr"
              {...codeRefusal.input}
              onChange={(event) => set("code", event.target.value)}
            />
          </label>
          <button type="button" className="secondary-button" onClick={newCode}>
            رمز جديد
          </button>
          {codeRefusal.note}
        </div>
      )}
      <label
        ref={(element) => {
          fieldsAt.current.name = element;
        }}
      >
        الاسم
        <input
          value={draft.name}
          {...nameRefusal.input}
          onChange={(event) => set("name", event.target.value)}
        />
        {nameRefusal.note}
      </label>

      <div className="g2 price-currency-pounds">
        {recipeCost ? (
          <label>
            الكلفة من الوصفة (ل.س)
            <input value={formatNumber(editing.buy)} readOnly />
          </label>
        ) : (
          <label>
            {costWord} (ل.س)
            {derived.buy !== null ? (
              <input value={formatNumber(derived.buy)} readOnly />
            ) : (
              <NumberInput
                value={draft.buy}
                {...AMOUNT_BOUNDS}
                onValue={(value) => set("buy", value)}
              />
            )}
          </label>
        )}
        <label
          ref={(element) => {
            fieldsAt.current.sell = element;
          }}
        >
          سعر البيع (ل.س)
          {derived.sell !== null ? (
            <input value={formatNumber(derived.sell)} readOnly />
          ) : (
            <NumberInput
              value={draft.sell}
              {...AMOUNT_BOUNDS}
              {...sellRefusal.input}
              onValue={(value) => set("sell", value)}
            />
          )}
          {sellRefusal.note}
        </label>
      </div>
      <div className="g2 price-currency-dollars">
        <label>
          {costWord} ($)
          <NumberInput
            value={draft.dollar_buy}
            {...DOLLAR_BOUNDS}
            disabled={recipeCost}
            onValue={(value) => set("dollar_buy", value)}
          />
        </label>
        <label>
          سعر البيع ($)
          <NumberInput
            value={draft.dollar_price}
            {...DOLLAR_BOUNDS}
            onValue={(value) => set("dollar_price", value)}
          />
        </label>
      </div>
      {recipeCost && (
        <p className="derived-note">
          الكلفة محسوبة من وصفة الصنف، وتتحدث وحدها مع أسعار المواد. لتغييرها: عدّل الوصفة من صفحة
          الوصفات.
        </p>
      )}
      {pricing.rate !== null && (derived.sell !== null || derived.buy !== null) && (
        <p className="derived-note">{rateNote(pricing.rate, pricing.step)}</p>
      )}
      {pricing.rate === null && draft.dollar_price > 0 && (
        <p className="derived-note warn">
          اضبط سعر الصرف من الإعدادات ليُحسب سعر الليرة من الدولار.
        </p>
      )}

      {showsMakeToOrder && (
        <label className="product-check">
          <input
            type="checkbox"
            checked={draft.made_to_order}
            onChange={(event) => set("made_to_order", event.target.checked)}
          />
          {restaurant
            ? "يُحضَّر عند الطلب (شاورما، عصير…): بلا مخزون، فلا يظهر عليه «نفد» عند البيع"
            : "بلا مخزون: لا تنقص كميته عند البيع"}
        </label>
      )}

      {!hidesStock && (
        <>
          <div className="g3">
            <label>
              الكمية
              <NumberInput
                value={draft.qty}
                min={-MAX_QTY}
                max={MAX_QTY}
                onValue={(value) => set("qty", value)}
              />
            </label>
            <label>
              حد التنبيه
              <NumberInput
                value={draft.min_qty}
                {...QTY_BOUNDS}
                onValue={(value) => set("min_qty", value)}
              />
            </label>
            {showsUnit && (
              <label>
                الوحدة
                <select value={draft.unit} onChange={(event) => set("unit", event.target.value)}>
                  {[...new Set([...PRODUCT_UNITS, draft.unit])].map((unit) => (
                    <option key={unit} value={unit}>
                      {unit}
                    </option>
                  ))}
                </select>
              </label>
            )}
          </div>
          <label>
            تاريخ انتهاء الصلاحية (اختياري)
            <DayField value={draft.expiry_date} onValue={(day) => set("expiry_date", day)} />
          </label>
          {draft.expiry_date && (
            <p className="derived-note expiry-note">{expiryText(draft.expiry_date, today)}</p>
          )}
        </>
      )}

      <label>
        التصنيف
        <select
          value={draft.category || categories[0]}
          onChange={(event) => set("category", event.target.value)}
        >
          {[...new Set([...categories, ...(draft.category ? [draft.category] : [])])].map(
            (category) => (
              <option key={category} value={category}>
                {category}
              </option>
            ),
          )}
        </select>
      </label>
      <label>
        رابط الصورة
        <input
          value={draft.image_url}
          dir="ltr"
          onChange={(event) => set("image_url", event.target.value)}
        />
      </label>

      {restaurant && (
        <>
          <label className="product-check">
            <input
              type="checkbox"
              checked={draft.raw_material}
              onChange={(event) => set("raw_material", event.target.checked)}
            />
            مادة أولية: تدخل في الوصفات ولا تظهر في شاشة البيع
          </label>
          <label>
            الإضافات
            <textarea
              value={draft.modifiers_text}
              rows={3}
              placeholder={"جبنة=500\nصوص=250\nحجم كبير=1000"}
              onChange={(event) => set("modifiers_text", event.target.value)}
            />
          </label>
        </>
      )}

      <div className="form-actions">
        <button type="submit" className="primary-button" disabled={saving}>
          حفظ
        </button>
        {onCancel && (
          <button type="button" className="ghost-button" onClick={onCancel}>
            إلغاء
          </button>
        )}
      </div>
    </form>
  );
}
