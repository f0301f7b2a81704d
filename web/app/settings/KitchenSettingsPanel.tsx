import { useEffect, useState } from "react";
import type { ShopPatch } from "../../backend/shop/shopActions";
import type { AppShop } from "../root/appData";
import type { ToastType } from "../ui/useToast";
import { kitchenOpenToast } from "./kitchenText";

interface KitchenSettingsProps {
  shop: AppShop;
  notify: (text: string, type?: ToastType) => void;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
}

const messageOf = (error: unknown) =>
  error instanceof Error ? error.message : typeof error === "string" ? error : "";

/** Switches the kitchen screen on or off and opens the kitchen window. */
export function KitchenSettingsPanel({ shop, notify, saveShop }: KitchenSettingsProps) {
  const kitchen = window.dafrelKitchen;
  const stored = shop.kitchen_screen === true;
  const [on, setOn] = useState(stored);
  const [busy, setBusy] = useState(false);

  useEffect(() => setOn(stored), [stored]);

  const openWindow = async () => {
    try {
      notify(kitchenOpenToast(await kitchen!.open(false)), "ok");
    } catch (error) {
      notify(`تعذّر فتح شاشة المطبخ: ${messageOf(error)}`, "err");
    }
  };

  const toggle = async (next: boolean) => {
    setOn(next);
    setBusy(true);
    try {
      await saveShop({ kitchen_screen: next });
      if (next && kitchen) await openWindow();
      else
        notify(next ? "شاشة المطبخ تعمل: كل طلب جديد يظهر في المطبخ" : "أُوقفت شاشة المطبخ", "ok");
    } catch (error) {
      setOn(!next);
      notify(messageOf(error) || "تعذّر الحفظ", "err");
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="panel lan-kitchen">
      <h2 className="panel-title">شاشة المطبخ</h2>
      <p className="derived-note">
        كل طلب يظهر في المطبخ فور البيع: رقم الطلب ونوعه (صالة أو سفري أو توصيل) والأصناف والإضافات
        وملاحظة المطبخ، بلا أسعار. يضغط المطبخ «جاهز» فيظهر للكاشير «طلب 23 جاهز».
      </p>
      <label className="lan-switch">
        <input
          type="checkbox"
          checked={on}
          disabled={busy}
          onChange={(event) => toggle(event.target.checked)}
        />{" "}
        شغّل شاشة المطبخ
      </label>
      {on &&
        (kitchen ? (
          <button type="button" className="secondary-button" onClick={openWindow}>
            افتح شاشة المطبخ
          </button>
        ) : (
          <p className="derived-note warn">
            فتح شاشة المطبخ يحتاج النسخة الحالية من Dafrel على الكمبيوتر.
          </p>
        ))}
      <p className="derived-note">
        صِل شاشة ثانية بالكمبيوتر بكابل HDMI وضعها في المطبخ: تفتح شاشة المطبخ عليها وحدها بملء
        الشاشة بعد الدخول. ليضغط المطبخ «جاهز» يحتاج شاشة لمس، أو ماوسًا ثانيًا. بعد كل ضغطة تعود
        الكتابة إلى شاشة البيع، فلا يذهب ما يكتبه الكاشير إلى المطبخ.
      </p>
      <p className="derived-note">
        رقم الطلب يبدأ من 1 كل يوم عمل. المطعم الذي يسهر بعد منتصف الليل يبقى في يومه حتى يغلق: يبدأ
        اليوم الجديد في منتصف ساعات الإغلاق حسب «بداية العمل» و«نهاية العمل» أعلاه، وإن لم تُكتبا
        فالساعة 4 فجرًا.
      </p>
    </section>
  );
}
