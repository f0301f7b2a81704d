import { MonitorSmartphone, Plus, Wifi } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import type { ListedDevice } from "../../backend/network/deviceStore";
import type { ShopPatch } from "../../backend/shop/shopActions";
import { desktopCall } from "../../boot/desktopCall";
import type { AppShop } from "../root/appData";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import type { ToastType } from "../ui/useToast";
import {
  CASHIERS_INTRO,
  networkNotes,
  NO_LAN_BRIDGE_NOTE,
  rejectedSaleText,
  RESENT_INTRO,
  resentSalesText,
  sellerAddedText,
  SELLERS_ADDED_INTRO,
  tillLineText,
} from "./cashierDevicesText";
import { hostAndPort, remainingText } from "./lanText";
import { usePairingCode } from "./usePairingCode";
import { useShopNetwork } from "./useShopNetwork";

type Cashiers = Awaited<ReturnType<typeof desktopCall<"lan.cashiers">>>;

export interface CashierDevicesPanelProps {
  shop: AppShop;
  notify: (text: string, type?: ToastType) => void;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
}

export const CASHIERS_EVERY_MS = 10_000;

const NETWORK_WORDS = {
  on: "شبكة المحل تعمل",
  off: "أُوقفت شبكة المحل. أجهزة الكاشير تبيع وحدها حتى تعود",
};
const NO_ADDRESS =
  "لم أجد عنوان هذا الكمبيوتر على الشبكة. تأكد أنه موصول بالراوتر (بالوايفاي أو بالكابل).";

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** The main till's cashier devices: the shop network switch, pairing codes, the tills and refused sales. */
export function CashierDevicesPanel({ shop, notify, saveShop }: CashierDevicesPanelProps) {
  const [cashiers, setCashiers] = useState<Cashiers>({
    devices: [],
    rejected: [],
    resent: [],
    sellers_added: [],
  });
  const [busy, setBusy] = useState(false);

  const reloadCashiers = useCallback(async (): Promise<readonly ListedDevice[] | null> => {
    try {
      const next = await desktopCall("lan.cashiers");
      setCashiers(next);
      return next.devices;
    } catch (error) {
      // The lists shown stay; the next read is at most 10 s away.
      console.warn("[dafrel] cashier devices not read", error);
      return null;
    }
  }, []);

  const pairing = usePairingCode(reloadCashiers, notify);
  const network = useShopNetwork(shop, saveShop, notify, NETWORK_WORDS, pairing.drop);

  useEffect(() => {
    if (!network.available) return;
    void reloadCashiers();
    const timer = setInterval(() => void reloadCashiers(), CASHIERS_EVERY_MS);
    return () => clearInterval(timer);
  }, [network.available, reloadCashiers]);

  if (!network.available) {
    return (
      <section className="panel cashier-devices">
        <p className="derived-note">{NO_LAN_BRIDGE_NOTE}</p>
      </section>
    );
  }

  const revoke = async (device: ListedDevice) => {
    const confirmed = await confirmAction(
      `إلغاء ربط «${device.name}»؟\nيتوقف البيع عليه حتى يُربط من جديد. ما باعه ولم يصل يبقى عليه ويصل بعد إعادة الربط.`,
      { confirm: "إلغاء الربط", danger: true },
    );
    if (!confirmed) return;
    setBusy(true);
    try {
      await desktopCall("lan.revoke", { id: device.id });
      notify(`أُلغي ربط ${device.name}`, "ok");
    } catch (error) {
      notify(messageOf(error, "تعذّر الإلغاء"), "err");
    } finally {
      setBusy(false);
    }
    await reloadCashiers();
  };

  const { status } = network;
  const running = network.enabled && status?.running === true;
  const address = status?.addresses[0];
  const code = network.enabled && pairing.shown?.role === "cashier" ? pairing.shown : null;
  return (
    <section className="panel cashier-devices">
      <h2 className="panel-title">
        <MonitorSmartphone size={18} aria-hidden="true" /> أجهزة الكاشير
      </h2>
      <p className="derived-note">{CASHIERS_INTRO}</p>
      <label className="lan-switch">
        <input
          type="checkbox"
          checked={network.enabled}
          disabled={network.switching}
          onChange={(event) => network.toggle(event.target.checked)}
        />
        <Wifi size={18} aria-hidden="true" /> شغّل شبكة المحل
      </label>

      {running &&
        (address ? (
          <p className="lan-address">
            عنوان هذا الجهاز على الشبكة: <b dir="ltr">{hostAndPort(address, status.port)}</b>
          </p>
        ) : (
          <p className="derived-note warn">{NO_ADDRESS}</p>
        ))}

      {network.enabled && (
        <div className="lan-pair-buttons">
          <button
            type="button"
            className="secondary-button"
            onClick={() => pairing.start("cashier")}
          >
            <Plus size={18} aria-hidden="true" /> ربط جهاز كاشير
          </button>
        </div>
      )}
      {code && (
        <div className="lan-code" role="status">
          <p>رمز الربط. اكتبه مع العنوان على الجهاز الجديد</p>
          <b dir="ltr">{code.code}</b>
          <p>{`ينتهي بعد ${remainingText(code.expires_at, pairing.now)}`}</p>
        </div>
      )}

      {cashiers.devices.length > 0 && (
        <ul className="lan-devices">
          {cashiers.devices.map((device) => (
            <li key={device.id} className="lan-device">
              <b>{device.name}</b>
              <span>{tillLineText(device)}</span>
              <button
                type="button"
                className="secondary-button"
                disabled={busy}
                onClick={() => revoke(device)}
              >
                إلغاء الربط
              </button>
            </li>
          ))}
        </ul>
      )}

      <ReportedList
        intro="بيعات لم تُقبل من أجهزة الكاشير. قيمتها في درج الجهاز الذي باعها، ولا تدخل تقاريرك:"
        items={cashiers.rejected}
        keyOf={(sale) => sale.op_id + sale.reported_at}
        textOf={rejectedSaleText}
        warn
      />
      <ReportedList
        intro={RESENT_INTRO}
        items={cashiers.resent}
        keyOf={(resend) => resend.reported_at + resend.device_no}
        textOf={resentSalesText}
      />
      <ReportedList
        intro={SELLERS_ADDED_INTRO}
        items={cashiers.sellers_added}
        keyOf={(seller) => seller.reported_at + seller.user_id}
        textOf={sellerAddedText}
      />

      {network.enabled &&
        networkNotes(status?.port || null).map((note) => (
          <p key={note} className="derived-note">
            {note}
          </p>
        ))}
    </section>
  );
}

interface ReportedListProps<T> {
  intro: string;
  items: readonly T[];
  keyOf: (item: T) => string;
  textOf: (item: T) => string;
  /** Sales that did not count: said as an alert. */
  warn?: boolean;
}

/** What the tills reported (refused sales, resends, cashiers added), shown while there is any. */
function ReportedList<T>({ intro, items, keyOf, textOf, warn = false }: ReportedListProps<T>) {
  if (items.length === 0) return null;
  return (
    <div className={warn ? "derived-note warn" : "derived-note"} role={warn ? "alert" : "status"}>
      {intro}
      <ul>
        {items.map((item) => (
          <li key={keyOf(item)}>{textOf(item)}</li>
        ))}
      </ul>
    </div>
  );
}
