import { Plus, RefreshCw, Tag } from "lucide-react";
import { useEffect, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { localDateKey } from "../../domain/dates";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { PageHead } from "../ui/PageHead";
import { CategoriesTab } from "./CategoriesTab";
import { LabelsScreen } from "./LabelsScreen";
import { ProductForm } from "./ProductForm";
import { ProductList, type ProductListView } from "./ProductList";
import { forgetProductFormAsk, productFormAsked } from "./productFormAsk";
import { madeToOrderText, makeToOrderQuestion } from "./productListing";
import { failureText, type ProductsScreenProps } from "./productsPageProps";

type Tab = "list" | "form" | "categories" | "labels";

/** The catalogue: the menu of a restaurant, the products of a shop. */
export function ProductsScreen({ data, loading, notify, refreshAll, dbCall }: ProductsScreenProps) {
  // "أضف أول صنف" on the empty sales page opens straight onto the add form.
  const [tab, setTab] = useState<Tab>(() => (productFormAsked() ? "form" : "list"));
  useEffect(() => forgetProductFormAsk(), []);
  const [editing, setEditing] = useState<ProductRecord | null>(null);
  const [labelFor, setLabelFor] = useState<string | null>(null);
  // Kept while a product is edited: back from the form, the list shows what it showed.
  const [listView, setListView] = useState<ProductListView>({ query: "", expiringOnly: false });
  const restaurant = data.shop?.business_type === "restaurant";
  const today = localDateKey(new Date());

  const openLabels = (product: ProductRecord | null) => {
    setLabelFor(product?.id ?? null);
    setTab("labels");
  };

  const openForm = (product: ProductRecord | null) => {
    setEditing(product);
    setTab("form");
  };

  const remove = async (product: ProductRecord) => {
    const sure = await confirmAction(
      `حذف ${product.name}؟\nيختفي من القوائم، وتبقى فواتيره السابقة كما هي.`,
      {
        confirm: "حذف الصنف",
        danger: true,
      },
    );
    if (!sure) return;
    try {
      await dbCall("deleteProduct", { id: product.id });
      await refreshAll();
    } catch (error) {
      notify(failureText(error, "تعذّر حذف الصنف"), "err");
    }
  };

  const makeToOrder = async (items: ProductRecord[]) => {
    if (!(await confirmAction(makeToOrderQuestion(items)))) return;
    try {
      const { count } = await dbCall("setTrackStock", {
        ids: items.map((p) => p.id),
        track_stock: false,
      });
      notify(madeToOrderText(count));
      await refreshAll();
    } catch (error) {
      notify(failureText(error, "تعذّر تغيير الأصناف"), "err");
    }
  };

  // Editing a product is not adding one: no tab is lit, the form names the product.
  const adding = tab === "form" && editing === null;
  const backToList = () => {
    setEditing(null);
    setTab("list");
  };

  const saved = async () => {
    await refreshAll();
    setEditing(null);
    setTab("list");
  };

  return (
    <div className="product-page">
      <PageHead
        eyebrow={restaurant ? "Menu" : "Inventory"}
        title={restaurant ? "المنيو" : "المنتجات"}
        description={
          restaurant
            ? "أصنافك وأسعارها، وإضافاتها، وتصنيفاتها."
            : "الأسعار بالليرة والدولار، حد تنبيه، صور، وتصنيفات."
        }
        action={
          <button
            type="button"
            className="ghost-button"
            disabled={loading}
            onClick={() => void refreshAll()}
          >
            <RefreshCw aria-hidden="true" /> تحديث
          </button>
        }
      />
      <div className="ptab2" role="tablist">
        <button
          type="button"
          role="tab"
          aria-selected={tab === "list"}
          className={tab === "list" ? "chip on" : "chip"}
          onClick={() => setTab("list")}
        >
          القائمة
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={adding}
          className={adding ? "chip on" : "chip"}
          onClick={() => openForm(null)}
        >
          <Plus size={16} aria-hidden="true" /> إضافة
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={tab === "categories"}
          className={tab === "categories" ? "chip on" : "chip"}
          onClick={() => setTab("categories")}
        >
          التصنيفات
        </button>
        {!restaurant && (
          <button
            type="button"
            role="tab"
            aria-selected={tab === "labels"}
            className={tab === "labels" ? "chip on" : "chip"}
            onClick={() => openLabels(null)}
          >
            <Tag size={16} aria-hidden="true" /> الملصقات
          </button>
        )}
      </div>

      {tab === "list" && (
        <ProductList
          products={data.products}
          restaurant={restaurant}
          today={today}
          view={listView}
          onView={setListView}
          onEdit={openForm}
          onDelete={remove}
          onLabel={restaurant ? undefined : openLabels}
          onMakeToOrder={makeToOrder}
        />
      )}
      {tab === "form" && (
        <ProductForm
          key={editing?.id ?? "new"}
          shop={data.shop}
          products={data.products}
          restaurant={restaurant}
          editing={editing}
          today={today}
          dbCall={dbCall}
          notify={notify}
          onSaved={saved}
          onCancel={editing ? backToList : undefined}
        />
      )}
      {tab === "labels" && !restaurant && (
        <LabelsScreen
          key={labelFor ?? "all"}
          products={data.products}
          shopName={typeof data.shop?.name === "string" ? data.shop.name : ""}
          startWith={labelFor}
          dbCall={dbCall}
          notify={notify}
          refreshAll={refreshAll}
        />
      )}
      {tab === "categories" && (
        <CategoriesTab
          shop={data.shop}
          products={data.products}
          dbCall={dbCall}
          notify={notify}
          refreshAll={refreshAll}
        />
      )}
    </div>
  );
}
