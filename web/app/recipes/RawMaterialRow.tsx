import { useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import {
  perUnitLabel,
  type PurchaseFields,
  unitCostFromPurchase,
} from "../../domain/recipes/recipeEntry";
import { formatDollars, formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { PurchaseInputs } from "./PurchaseInputs";
import { withCostChanges } from "./recipeTexts";

interface RawMaterialRowProps {
  material: ProductRecord;
  /** How many recipes use it. */
  usedIn: number;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onOpenRecipe: (product: ProductRecord) => void;
  onChanged: () => Promise<void>;
}

export function RawMaterialRow(props: RawMaterialRowProps) {
  const { material, usedIn, dbCall, notify, onOpenRecipe, onChanged } = props;
  const [pricing, setPricing] = useState(false);
  const dollars = Number(material.dollar_buy) > 0;
  const [purchase, setPurchase] = useState<PurchaseFields>({
    qty: 1,
    price: 0,
    currency: dollars ? "usd" : "syp",
  });
  const per = perUnitLabel(material.unit);

  const savePrice = async () => {
    const cost = unitCostFromPurchase(purchase);
    if (!cost) {
      notify("اكتب الكمية والسعر", "err");
      return;
    }
    try {
      const answer = await dbCall("updateIngredientPrice", { id: material.id, ...cost });
      notify(
        withCostChanges(
          `سعر ${material.name} الآن ${formatMoney(answer.product.buy)} ${per}.`,
          answer.changes,
        ),
      );
    } catch (error) {
      notify(failureText(error, "تعذّر الحفظ"), "err");
      return;
    }
    setPricing(false);
    await onChanged();
  };

  return (
    <li className="raw-row">
      <div className="raw-main">
        <strong>{material.name}</strong>
        <small>
          {usedIn > 0 ? `في ${usedIn} ${usedIn > 1 ? "وصفات" : "وصفة"}` : "لا تدخل في وصفة بعد"}
        </small>
      </div>
      <div className="raw-price">
        {material.buy > 0 ? (
          <>
            {formatMoney(material.buy)}{" "}
            <small>{material.has_recipe ? `من وصفتها ${per}` : `سعر الشراء ${per}`}</small>
          </>
        ) : (
          <small>بلا سعر</small>
        )}
        {dollars && !material.has_recipe && <small> ({formatDollars(material.dollar_buy)})</small>}
      </div>
      <div className="raw-actions">
        {material.has_recipe ? (
          <button type="button" className="row-action" onClick={() => onOpenRecipe(material)}>
            الوصفة
          </button>
        ) : (
          <>
            <button type="button" className="row-action" onClick={() => setPricing(!pricing)}>
              {pricing ? "إغلاق" : "سعر جديد"}
            </button>
            {!(material.buy > 0) && (
              <button type="button" className="row-action" onClick={() => onOpenRecipe(material)}>
                تُصنع بوصفة
              </button>
            )}
          </>
        )}
      </div>
      {pricing && (
        <div className="raw-price-form">
          <PurchaseInputs value={purchase} unit={material.unit} onChange={setPurchase} />
          <button type="button" className="primary-button" onClick={() => void savePrice()}>
            حفظ السعر
          </button>
        </div>
      )}
    </li>
  );
}
