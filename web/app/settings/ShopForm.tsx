import { Settings } from "lucide-react";
import { type FormEvent, useState } from "react";
import type { ShopPatch } from "../../backend/shop/shopActions";
import type { AppShop } from "../root/appData";
import { businessTypeOfKind, SHOP_KIND_LABELS, shopKindOf } from "../navigation/businessTypes";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { TimeField } from "../ui/TimeField";
import type { ToastType } from "../ui/useToast";
import { dayStartText } from "./dayStartText";
import { LogoPicker } from "./LogoPicker";
import { useShopDraft } from "./useShopDraft";

interface ShopFormProps {
  shop: AppShop;
  /** False while `shop` is the stand-in shown before the first data load answered. */
  loaded: boolean;
  owner: boolean;
  anyInvoice: boolean;
  notify: (text: string, type?: ToastType) => void;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
  refreshAll: () => Promise<void>;
}

const errorText = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

type TextKey = "name" | "phone" | "address" | "working_days";
type HoursKey = "working_hours_start" | "working_hours_end";

export function ShopForm({
  shop,
  loaded,
  owner,
  anyInvoice,
  notify,
  saveShop,
  refreshAll,
}: ShopFormProps) {
  const { draft, change } = useShopDraft(shop, loaded);
  const [saving, setSaving] = useState(false);
  const kind = shopKindOf(shop.business_type);
  const place = kind === "restaurant" ? "المطعم" : "المحل";
  const text = (key: TextKey | HoursKey | "logo_url") => String(draft[key] ?? "");
  const field = (key: TextKey) => ({
    value: text(key),
    onChange: (event: { target: { value: string } }) =>
      change({ [key]: event.target.value } as Partial<AppShop>),
  });
  const hours = (key: HoursKey) => ({
    value: text(key),
    onValue: (time: string) => change({ [key]: time } as Partial<AppShop>),
  });

  const save = async (event: FormEvent) => {
    event.preventDefault();
    // The rate and the rounding step are the dollar panel's; this form never sends them.
    const { exchange_rate: _rate, price_rounding_step: _step, ...patch } = draft;
    setSaving(true);
    try {
      await saveShop(patch as ShopPatch);
      notify("تم حفظ الإعدادات", "ok");
      await refreshAll();
    } catch (error) {
      notify(errorText(error, "تعذّر حفظ الإعدادات"), "err");
    } finally {
      setSaving(false);
    }
  };

  const changeKind = async () => {
    const other = kind === "restaurant" ? "shop" : "restaurant";
    const question = `تغيير النوع إلى «${SHOP_KIND_LABELS[other]}»؟ لا يتغيّر بعد أول بيعة.`;
    if (!(await confirmAction(question, { confirm: "غيّره" }))) return;
    try {
      await saveShop({ business_type: businessTypeOfKind(other), kind_chosen: true });
      await refreshAll();
    } catch (error) {
      notify(errorText(error, "تعذّر تغيير النوع"), "err");
    }
  };

  const logo = text("logo_url");
  return (
    <form className="panel form-grid shop-form" onSubmit={save} noValidate>
      <label>
        {`اسم ${place}`}
        <input {...field("name")} />
      </label>
      <div className="g2">
        <label>
          الهاتف
          <input {...field("phone")} inputMode="tel" dir="ltr" />
        </label>
        <label>
          العنوان
          <input {...field("address")} />
        </label>
      </div>
      <p className="derived-note kind-line">
        النوع: <b>{SHOP_KIND_LABELS[kind]}</b>.{" "}
        {owner && !anyInvoice ? (
          <button type="button" className="kind-change" onClick={changeKind}>
            اخترته خطأ؟ غيّره
          </button>
        ) : (
          "لا يتغيّر بعد أول بيعة."
        )}
      </p>
      <LogoPicker
        hasLogo={Boolean(logo)}
        onChange={(dataUrl) => change({ logo_url: dataUrl } as Partial<AppShop>)}
        notify={notify}
      />
      {logo && (
        <div className="logo-preview">
          <img src={logo} alt="" />
          <span>يظهر هذا الشعار في البرنامج</span>
        </div>
      )}
      <div className="g3">
        <label>
          بداية العمل
          <TimeField {...hours("working_hours_start")} />
        </label>
        <label>
          نهاية العمل
          <TimeField {...hours("working_hours_end")} />
        </label>
        <label>
          أيام العمل
          <input placeholder="السبت - الخميس" {...field("working_days")} />
        </label>
      </div>
      <p className="derived-note">{dayStartText(draft)}</p>
      <div className="form-actions">
        <button type="submit" className="primary-button" disabled={saving}>
          <Settings size={16} aria-hidden="true" />
          حفظ
        </button>
      </div>
    </form>
  );
}
