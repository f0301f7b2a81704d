// Writes an offer in plain words, names it, previews its saving and sends it; an edit replaces.
import { X } from "lucide-react";
import { type ReactNode, useMemo, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { dbCall } from "../../boot/desktopCall";
import { OFFER_KINDS, type OfferKind, type OfferListItem } from "../../domain/sales/offerTypes";
import { formatMoney } from "../format/format";
import { errorText, type Notify } from "../invoices/saveAmendment";
import { ChoiceChips } from "../ui/ChoiceChips";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS, lineBounds, PERCENT_BOUNDS } from "../ui/typedNumber";
import { dayText, localDay } from "./offerDays";
import {
  comboRegularPrice,
  draftOf,
  isReady,
  newDraft,
  type OfferDraft,
  offerPayload,
  savingToday,
  storedRule,
} from "./offerDraft";
import { automaticName, offerKindLabels, offerRuleText, productsById } from "./offerTexts";
import { ProductPicker } from "./ProductPicker";
import { DayField } from "../ui/DayField";

interface OfferEditorProps {
  products: readonly ProductRecord[];
  restaurant: boolean;
  editing: OfferListItem | null;
  notify: Notify;
  onSaved: () => void;
  onCancel: () => void;
}

const Choice = <T extends string>(
  props: Omit<Parameters<typeof ChoiceChips<T>>[0], "className">,
) => <ChoiceChips {...props} className="offer-choice" />;

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="offer-field">
      <span>{label}</span>
      {children}
    </label>
  );
}

export function OfferEditor({
  products,
  restaurant,
  editing,
  notify,
  onSaved,
  onCancel,
}: OfferEditorProps) {
  const today = localDay(new Date());
  const [draft, setDraft] = useState<OfferDraft>(() =>
    editing ? draftOf(editing, today) : newDraft(today),
  );
  const [sending, setSending] = useState(false);
  const byId = useMemo(() => productsById(products), [products]);
  const kinds = offerKindLabels(restaurant);
  const change = (patch: Partial<OfferDraft>) => setDraft((before) => ({ ...before, ...patch }));

  const rule = storedRule(draft);
  const ready = isReady(draft);
  const autoName = automaticName(draft.kind, rule, byId, restaurant).slice(0, 80);
  const name = draft.nameTyped ? draft.name : autoName;
  const saving = savingToday(draft, byId);
  const product = byId.get(draft.productId);
  const word = restaurant ? "الوجبة" : "المجموعة";
  const missingChoice = draft.kind === "combo" ? "اختر صنفين على الأقل" : "اختر الصنف";

  const save = async () => {
    if (!ready) {
      notify(missingChoice, "err");
      return;
    }
    if (draft.lastDay && draft.lastDay < (draft.firstDay || today)) {
      notify("آخر يوم قبل أول يوم", "err");
      return;
    }
    setSending(true);
    try {
      const payload = offerPayload(draft, name, today);
      if (editing) await dbCall("replaceOffer", { ...payload, id: editing.id });
      else await dbCall("addOffer", payload);
      notify(editing ? `عُدّل العرض: «${name}»` : `أُضيف العرض: «${name}»`);
      onSaved();
    } catch (error) {
      notify(errorText(error, "تعذّر حفظ العرض"), "err");
    } finally {
      setSending(false);
    }
  };

  // The price and invoice offers share the one percentage.
  const percentField = (
    <Field label="نسبة الخصم %">
      <NumberInput
        {...PERCENT_BOUNDS}
        value={draft.percent}
        onValue={(percent) => change({ percent })}
      />
    </Field>
  );

  const productChoice = product ? (
    <div className="offer-product">
      <strong>{product.name}</strong>
      <span>
        سعره الآن {formatMoney(product.sell)}
        {product.unit ? ` لـ${product.unit}` : ""}
      </span>
      <button
        type="button"
        className="icon-button"
        aria-label="غيّر الصنف"
        onClick={() => change({ productId: "" })}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  ) : (
    <ProductPicker
      products={products}
      placeholder="ابحث عن الصنف بالاسم"
      onPick={(picked) => change({ productId: picked.id })}
    />
  );

  // A price offer and an invoice offer both choose between a percentage and an amount.
  const discountFields = <M extends string>(
    mode: M,
    options: [M, string][],
    onMode: (mode: M) => void,
    amountLabel: string,
    amount: number,
    onAmount: (amount: number) => void,
  ) => (
    <>
      <Choice label="طريقة الخصم" value={mode} options={options} onChange={onMode} />
      {mode === "percent" ? (
        percentField
      ) : (
        <Field label={amountLabel}>
          <NumberInput {...AMOUNT_BOUNDS} value={amount} onValue={onAmount} />
        </Field>
      )}
    </>
  );

  const comboSum = comboRegularPrice(draft.items, byId);
  const sellOf = (id: string) => byId.get(id)?.sell ?? 0;
  const chosenQty = lineBounds(0, sellOf(draft.productId)).qty;

  return (
    <section className="offer-editor">
      <h3>{editing ? `تعديل «${editing.name}»` : "عرض جديد"}</h3>
      {editing && (
        <p className="offer-note">
          يتوقف العرض القديم الآن ويبدأ هذا مكانه. ما بيع بالقديم يبقى بعرضه.
        </p>
      )}
      <Choice
        label="نوع العرض"
        value={draft.kind}
        options={OFFER_KINDS.map((kind) => [kind, kinds[kind]] as [OfferKind, string])}
        enabled={(kind) => !editing || kind === editing.kind}
        onChange={(kind) => change({ kind })}
      />

      {draft.kind === "price" && (
        <>
          {productChoice}
          {discountFields(
            draft.priceMode,
            [
              ["price", "سعر جديد"],
              ["percent", "نسبة خصم"],
            ],
            (priceMode) => change({ priceMode }),
            "سعر العرض (ل.س)",
            draft.offerPrice,
            (offerPrice) => change({ offerPrice }),
          )}
        </>
      )}

      {draft.kind === "quantity" && (
        <>
          {productChoice}
          <Choice
            label="شكل العرض"
            value={draft.quantityMode}
            options={[
              ["pay", "كمية بسعر"],
              ["free", "اشترِ وخذ ببلاش"],
            ]}
            onChange={(quantityMode) => change({ quantityMode })}
          />
          <Field label={draft.quantityMode === "free" ? "يشتري" : "الكمية"}>
            <NumberInput {...chosenQty} value={draft.buy} onValue={(buy) => change({ buy })} />
          </Field>
          {draft.quantityMode === "free" ? (
            <Field label="ويأخذ ببلاش">
              <NumberInput {...chosenQty} value={draft.free} onValue={(free) => change({ free })} />
            </Field>
          ) : (
            <Field label="بسعر (ل.س)">
              <NumberInput
                {...AMOUNT_BOUNDS}
                value={draft.pay}
                onValue={(pay) => change({ pay })}
              />
            </Field>
          )}
        </>
      )}

      {draft.kind === "combo" && (
        <>
          <ProductPicker
            products={products}
            placeholder={`أضف أصناف ${word}`}
            onPick={(picked) =>
              setDraft((before) => ({
                ...before,
                items: before.items.some((item) => item.product_id === picked.id)
                  ? before.items.map((item) =>
                      item.product_id === picked.id ? { ...item, qty: item.qty + 1 } : item,
                    )
                  : [...before.items, { product_id: picked.id, qty: 1 }],
              }))
            }
          />
          {draft.items.length > 0 && (
            <div className="table-wrap">
              <table>
                <thead>
                  <tr>
                    <th>الصنف</th>
                    <th>الكمية</th>
                    <th>سعره</th>
                    <th aria-label="احذف" />
                  </tr>
                </thead>
                <tbody>
                  {draft.items.map((item, index) => {
                    const listed = byId.get(item.product_id);
                    return (
                      <tr key={item.product_id} className="offer-combo-item">
                        <td>{listed?.name ?? "صنف محذوف"}</td>
                        <td>
                          <NumberInput
                            aria-label={`كمية ${listed?.name ?? ""}`}
                            {...lineBounds(item.qty, sellOf(item.product_id)).qty}
                            value={item.qty}
                            onValue={(qty) =>
                              change({
                                items: draft.items.map((it, at) =>
                                  at === index ? { ...it, qty } : it,
                                ),
                              })
                            }
                          />
                        </td>
                        <td>{formatMoney((listed?.sell ?? 0) * item.qty)}</td>
                        <td>
                          <button
                            type="button"
                            className="icon-button"
                            aria-label="احذف"
                            onClick={() =>
                              change({ items: draft.items.filter((_, at) => at !== index) })
                            }
                          >
                            <X size={16} aria-hidden="true" />
                          </button>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
          <Field label={`سعر ${word} (ل.س)`}>
            <NumberInput
              {...AMOUNT_BOUNDS}
              value={draft.comboPrice}
              onValue={(comboPrice) => change({ comboPrice })}
            />
          </Field>
          {draft.items.length >= 2 && (
            <p className="offer-note">
              أسعارها العادية معًا {formatMoney(comboSum)}.
              {restaurant ? " الإضافات التي يطلبها الزبون تبقى بسعرها." : ""}
            </p>
          )}
        </>
      )}

      {draft.kind === "invoice" && (
        <>
          <Field label="إذا بلغت الفاتورة (ل.س)">
            <NumberInput
              {...AMOUNT_BOUNDS}
              placeholder="0 = كل فاتورة"
              value={draft.minTotal}
              onValue={(minTotal) => change({ minTotal })}
            />
          </Field>
          {discountFields(
            draft.invoiceMode,
            [
              ["percent", "نسبة"],
              ["amount", "مبلغ"],
            ],
            (invoiceMode) => change({ invoiceMode }),
            "مبلغ الخصم (ل.س)",
            draft.amount,
            (amount) => change({ amount }),
          )}
          <p className="offer-note">
            يُحسب على الفاتورة بعد عروض الأصناف، ويدخل الفاتورة عرض فاتورة واحد: الأكبر.
          </p>
        </>
      )}

      {ready && (
        <p
          className={
            draft.kind !== "invoice" && !(saving > 0)
              ? "offer-preview offer-problem"
              : "offer-preview"
          }
        >
          {offerRuleText(draft.kind, rule, byId, restaurant)}
          {draft.kind !== "invoice" &&
            (saving > 0 ? ` · يوفّر ${formatMoney(saving)}` : " · لا يوفّر شيئًا بأسعار اليوم")}
        </p>
      )}

      <Field label="اسم العرض (يظهر على الفاتورة)">
        <input
          type="text"
          maxLength={80}
          value={name}
          onChange={(event) => change({ name: event.target.value, nameTyped: true })}
        />
      </Field>

      <div className="offer-days">
        <Field label="من يوم">
          <DayField
            required
            min={today}
            value={draft.firstDay}
            onValue={(day) => change({ firstDay: day || today })}
          />
        </Field>
        <Field label="إلى يوم (اختياري)">
          <DayField
            min={draft.firstDay || today}
            value={draft.lastDay}
            onValue={(day) => change({ lastDay: day })}
          />
        </Field>
      </div>
      <p className="offer-note">
        {draft.lastDay ? `يسري حتى آخر يوم ${dayText(draft.lastDay)}.` : "يبقى ساريًا حتى توقفه."}{" "}
        {draft.firstDay && draft.firstDay > today
          ? `يبدأ أول يوم ${dayText(draft.firstDay)}.`
          : "يبدأ الآن."}
      </p>

      <div className="button-grid">
        <button
          type="button"
          className="primary-button"
          disabled={sending}
          onClick={() => void save()}
        >
          {editing ? "احفظ التعديل" : "أضف العرض"}
        </button>
        <button type="button" className="secondary-button" onClick={onCancel}>
          إلغاء
        </button>
      </div>
      {!ready && <p className="offer-note offer-problem">{missingChoice}</p>}
    </section>
  );
}
