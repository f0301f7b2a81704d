import { Plus, X } from "lucide-react";
import { type FormEvent, useMemo, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { DEFAULT_CATEGORY } from "../shared/constants";
import { productCategories } from "../shared/productCategories";
import { categoryLabel } from "./productListing";
import { type DbCall, failureText, type ProductsShop } from "./productsPageProps";

interface CategoriesTabProps {
  shop: ProductsShop | null;
  products: ProductRecord[];
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
}

export function CategoriesTab({ shop, products, dbCall, notify, refreshAll }: CategoriesTabProps) {
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);
  const categories = productCategories(shop, products);
  const stored = Array.isArray(shop?.product_categories) ? shop.product_categories : [];
  // One pass over the catalogue, not one per category: a shop may have hundreds of them.
  const counts = useMemo(() => {
    const found = new Map<string, number>();
    for (const product of products) {
      const category = categoryLabel(product).trim();
      found.set(category, (found.get(category) ?? 0) + 1);
    }
    return found;
  }, [products]);
  const countIn = (category: string) => counts.get(category) ?? 0;

  // Only the categories go out: a whole shop object loaded earlier could undo a newer exchange rate.
  const saveCategories = async (list: string[], done: string): Promise<boolean> => {
    setSaving(true);
    try {
      await dbCall("upsertShop", { product_categories: list });
      notify(done);
      await refreshAll();
      return true;
    } catch (error) {
      notify(failureText(error, "تعذّر حفظ التصنيفات"), "err");
      return false;
    } finally {
      setSaving(false);
    }
  };

  const create = async (event: FormEvent) => {
    event.preventDefault();
    const wanted = name.trim();
    if (!wanted) return notify("اسم التصنيف مطلوب", "err");
    if (categories.includes(wanted)) return notify("التصنيف موجود مسبقاً", "err");
    if (await saveCategories([...stored, wanted], "تم إنشاء التصنيف")) setName("");
  };

  const remove = async (category: string) => {
    if (category === DEFAULT_CATEGORY) return notify("لا يمكن حذف التصنيف الافتراضي", "err");
    if (countIn(category) > 0) return notify("لا يمكن حذف تصنيف مرتبط بمنتجات", "err");
    await saveCategories(
      stored.filter((entry) => typeof entry !== "string" || entry.trim() !== category),
      "تم حذف التصنيف",
    );
  };

  return (
    <section className="panel form-grid product-categories">
      <form className="code-field" onSubmit={create}>
        <label>
          تصنيف جديد
          <input value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <button type="submit" className="primary-button" disabled={saving}>
          <Plus aria-hidden="true" /> إنشاء
        </button>
      </form>
      <ul className="product-category-list">
        {categories.map((category) => (
          <li key={category} className="chip category-chip">
            <span>{category}</span>
            <small>{countIn(category)}</small>
            <button
              type="button"
              aria-label={`حذف التصنيف ${category}`}
              disabled={saving}
              onClick={() => remove(category)}
            >
              <X size={14} aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
