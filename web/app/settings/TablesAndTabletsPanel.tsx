import { useCallback, useEffect, useState } from "react";
import type { ListedDevice } from "../../backend/network/deviceStore";
import type { ShopPatch } from "../../backend/shop/shopActions";
import { desktopCall } from "../../boot/desktopCall";
import type { AppShop } from "../root/appData";
import type { ToastType } from "../ui/useToast";
import { RefusalNote } from "../ui/RefusalNote";
import { refusalOf } from "../ui/typedNumber";
import { tableCountToast, tableCountValue, MAX_TABLES } from "./kitchenText";
import { LanQrCode } from "./LanQrCode";
import { firewallNote, lanAddress, remainingText, ROLE_LABELS } from "./lanText";
import { PairedTablets } from "./PairedTablets";
import { usePairingCode } from "./usePairingCode";
import { useShopNetwork } from "./useShopNetwork";

interface TablesAndTabletsProps {
  shop: AppShop;
  notify: (text: string, type?: ToastType) => void;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
}

const NETWORK_WORDS = {
  on: "الأجهزة على وايفاي المطعم تعمل",
  off: "أُوقفت الأجهزة على وايفاي المطعم",
};
const NO_ADDRESS =
  "لم أجد عنوان هذا الكمبيوتر على الشبكة. تأكد أنه موصول بالراوتر (بالوايفاي أو بالكابل).";

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** Waiter and kitchen tablets are listed here; tills have their own panel. */
const tablets = (devices: readonly ListedDevice[]) =>
  devices.filter((device) => device.role !== "cashier");

/** The number of tables, and the waiter and kitchen tablets on the restaurant's wifi. */
export function TablesAndTabletsPanel({ shop, notify, saveShop }: TablesAndTabletsProps) {
  const storedCount = Number(shop.table_count ?? 0);
  const [count, setCount] = useState(String(storedCount));
  const [saving, setSaving] = useState(false);
  const [devices, setDevices] = useState<ListedDevice[]>([]);

  useEffect(() => setCount(String(storedCount)), [storedCount]);

  const reloadDevices = useCallback(async () => {
    try {
      const listed = tablets(await desktopCall("lan.devices"));
      setDevices(listed);
      return listed;
    } catch (error) {
      console.info("[dafrel] paired devices unread", error);
      return null;
    }
  }, []);
  useEffect(() => {
    reloadDevices();
  }, [reloadDevices]);

  const pairing = usePairingCode(reloadDevices, notify);
  const network = useShopNetwork(shop, saveShop, notify, NETWORK_WORDS, pairing.drop);

  // Saving holds the count within 0 to MAX_TABLES; the note says so while typing.
  const countRefusal = refusalOf(count, { min: 0, max: MAX_TABLES });
  const saveCount = async () => {
    const value = tableCountValue(count);
    setSaving(true);
    try {
      await saveShop({ table_count: value });
      setCount(String(value));
      notify(tableCountToast(value), "ok");
    } catch (error) {
      notify(messageOf(error, "تعذّر الحفظ"), "err");
    } finally {
      setSaving(false);
    }
  };

  const address = lanAddress(network.status);
  const running = network.status?.running === true;
  const code = network.enabled ? pairing.shown : null;
  return (
    <section className="panel lan-tables">
      <h2 className="panel-title">الطاولات وأجهزة الويتر</h2>
      <p className="derived-note">
        الكاشير يختار «صالة» ثم رقم الطاولة في شاشة البيع، ويرسل الطلب إلى المطبخ. والويتر يأخذ
        الطلب من الطاولة على جواله أو على تابلت، بمتصفحه. الدفع عند الكاشير: الطاولة المفتوحة تظهر
        في شاشة البيع، وضغطة عليها تفتح طلبها.
      </p>
      <div className="tables-count">
        <label>
          عدد الطاولات
          <input
            inputMode="numeric"
            value={count}
            aria-invalid={countRefusal !== null ? true : undefined}
            onChange={(event) => setCount(event.target.value)}
          />
          <RefusalNote refusal={countRefusal} />
        </label>
        <button type="button" className="secondary-button" disabled={saving} onClick={saveCount}>
          حفظ
        </button>
      </div>
      {!network.available ? (
        <p className="derived-note warn">
          الأجهزة على وايفاي المطعم تحتاج النسخة الحالية من Dafrel على الكمبيوتر.
        </p>
      ) : (
        <>
          <label className="lan-switch">
            <input
              type="checkbox"
              checked={network.enabled}
              disabled={network.switching}
              onChange={(event) => network.toggle(event.target.checked)}
            />{" "}
            شغّل الأجهزة على وايفاي المطعم (أجهزة الويتر، وتابلت المطبخ)
          </label>
          {network.enabled && running && address && (
            <div className="lan-address">
              <LanQrCode address={address} />
              <p>على جهاز الويتر: افتح المتصفح واكتب العنوان، أو صوّر الرمز بكاميرته.</p>
              <b dir="ltr">{address}</b>
              <p>
                وعلى تابلت المطبخ: <b dir="ltr">{`${address}?screen=kitchen`}</b>
              </p>
            </div>
          )}
          {network.enabled && running && !address && (
            <p className="derived-note warn">{NO_ADDRESS}</p>
          )}
          {network.enabled && (
            <div className="lan-pair-buttons">
              <button
                type="button"
                className="secondary-button"
                onClick={() => pairing.start("waiter")}
              >
                ربط جهاز ويتر
              </button>
              <button
                type="button"
                className="secondary-button"
                onClick={() => pairing.start("kitchen")}
              >
                ربط تابلت مطبخ
              </button>
            </div>
          )}
          {code && (
            <div className="lan-code" role="status">
              <p>{`رمز ربط ${ROLE_LABELS[code.role]} — اكتبه على الجهاز`}</p>
              <b dir="ltr">{code.code}</b>
              <p>{`ينتهي بعد ${remainingText(code.expires_at, pairing.now)}`}</p>
            </div>
          )}
          <PairedTablets devices={devices} notify={notify} reload={reloadDevices} />
          {network.enabled && shop.kitchen_screen !== true && (
            <p className="derived-note warn">
              شاشة المطبخ متوقفة: طلبات الويتر لن تظهر في المطبخ. شغّلها من قسم «شاشة المطبخ».
            </p>
          )}
          <p className="derived-note">
            {`أجهزة الويتر والكمبيوتر على وايفاي المطعم نفسه. ${firewallNote(network.status?.port || null)} إن تغيّر عنوان الكمبيوتر بعد إطفاء الراوتر، صوّر الرمز من جديد (أو اطلب لهذا الكمبيوتر عنوانًا ثابتًا في الراوتر).`}
          </p>
          <p className="derived-note">
            زبائن المطعم على الوايفاي نفسه لا يصلون إلى شيء: كل جهاز يُربط برمز منك، ويُلغى ربطه من
            هنا.
          </p>
        </>
      )}
    </section>
  );
}
