import { Plus } from "lucide-react";
import { type FormEvent, useState } from "react";
import {
  perUnitLabel,
  type PurchaseFields,
  unitCostFromPurchase,
} from "../../domain/recipes/recipeEntry";
import { formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { makeId } from "../shared/makeId";
import { PurchaseInputs } from "./PurchaseInputs";

export const RAW_MATERIAL_UNITS = ["كيلو", "لتر", "قطعة", "علبة", "كرتون"];
export const RAW_MATERIAL_CATEGORY = "مواد أولية";

interface AddRawMaterialFormProps {
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onAdded: () => Promise<void>;
}

export function AddRawMaterialForm({ dbCall, notify, onAdded }: AddRawMaterialFormProps) {
  const [name, setName] = useState("");
  const [unit, setUnit] = useState(RAW_MATERIAL_UNITS[0]);
  const [purchase, setPurchase] = useState<PurchaseFields>({ qty: 1, price: 0, currency: "syp" });
  const cost = unitCostFromPurchase(purchase);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) {
      notify("اكتب اسم المادة", "err");
      return;
    }
    const suffix = makeId("");
    try {
      await dbCall("insertProduct", {
        id: `P${suffix}`,
        code: `M${suffix}`,
        name: trimmed,
        unit,
        sell: 0,
        qty: 0,
        min_qty: 0,
        category: RAW_MATERIAL_CATEGORY,
        raw_material: true,
        ...(cost ?? {}),
        created_at: new Date().toISOString(),
      });
    } catch (error) {
      notify(failureText(error, "تعذّرت الإضافة"), "err");
      return;
    }
    notify(
      cost ? `أُضيفت ${trimmed}` : `أُضيفت ${trimmed} بلا سعر. اكتب سعرها قبل أن تعتمد على الكلفة.`,
    );
    setName("");
    setPurchase({ qty: 1, price: 0, currency: purchase.currency });
    await onAdded();
  };

  return (
    <form className="panel form-grid raw-form" onSubmit={submit} noValidate>
      <h3 className="panel-title">
        <Plus size={16} aria-hidden="true" /> مادة أولية جديدة
      </h3>
      <div className="g2">
        <label>
          الاسم
          <input
            value={name}
            placeholder="مثلًا: دجاج، خبز، زيت"
            onChange={(event) => setName(event.target.value)}
          />
        </label>
        <label>
          تُشترى بـ
          <select value={unit} onChange={(event) => setUnit(event.target.value)}>
            {RAW_MATERIAL_UNITS.map((choice) => (
              <option key={choice} value={choice}>
                {choice}
              </option>
            ))}
          </select>
        </label>
      </div>
      <PurchaseInputs value={purchase} unit={unit} onChange={setPurchase} />
      {cost && purchase.qty !== 1 && (
        <p className="derived-note">
          = {"dollar_buy" in cost ? `$${cost.dollar_buy}` : formatMoney(cost.buy)}{" "}
          {perUnitLabel(unit)}
        </p>
      )}
      <p className="derived-note">
        المادة الأولية لا تظهر في شاشة البيع. ومادة تصنعونها في المطبخ (ثومية، عجينة…) أضفها بلا
        سعر، ثم اكتب وصفتها.
      </p>
      <button type="submit" className="primary-button">
        <Plus size={16} aria-hidden="true" /> إضافة المادة
      </button>
    </form>
  );
}
