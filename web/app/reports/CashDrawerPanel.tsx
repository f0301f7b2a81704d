import { Wallet } from "lucide-react";
import { useState } from "react";
import { formatMoney } from "../format/format";
import { NotLoaded } from "../ui/NotLoaded";
import type { DbCall } from "../products/productsPageProps";
import { DrawerCountForm } from "./DrawerCountForm";
import { DrawerCountList, DrawerUserTable } from "./DrawerTables";
import { sinceText } from "./drawerText";
import { useDrawer } from "./useDrawer";

export interface CashDrawerPanelProps {
  /** The invoices list: a new one means new sales, so the drawer is computed again. */
  refreshKey: unknown;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
}

/** The cash that should be in a till's drawer now, who moved it, and the drawer's counts. */
export function CashDrawerPanel({ refreshKey, dbCall, notify }: CashDrawerPanelProps) {
  const [deviceNo, setDeviceNo] = useState(0);
  const [counting, setCounting] = useState(false);
  const { load, reload } = useDrawer(dbCall, deviceNo, refreshKey);

  const body = () => {
    if (load.kind !== "ready") {
      const failure = load.kind === "failed" ? load.message : null;
      return <NotLoaded failure={failure} loading="جارٍ الحساب…" onRetry={reload} />;
    }
    const { drawer, counts } = load;
    return (
      <>
        {drawer.devices.length > 0 && (
          <label className="drawer-device">
            الجهاز
            <select
              value={deviceNo}
              onChange={(event) => {
                setCounting(false);
                setDeviceNo(Number(event.target.value));
              }}
            >
              <option value={0}>الجهاز الرئيسي</option>
              {drawer.devices.map((device) => (
                <option key={device.device_no} value={device.device_no}>
                  {device.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <div className="drawer-head">
          <span>يجب أن يكون في الصندوق</span>
          <strong>{formatMoney(drawer.expected)}</strong>
          <small>{sinceText(drawer)}</small>
        </div>
        <DrawerUserTable rows={drawer.by_user} />
        <p className="derived-note">
          البطاقة والمحفظة والآجل لا تدخل الصندوق. الإرجاع والإلغاء على من نفّذهما، لأنه من أعاد
          المال.
        </p>
        {counting ? (
          <DrawerCountForm
            drawer={drawer}
            deviceNo={deviceNo}
            dbCall={dbCall}
            notify={notify}
            onDone={() => {
              setCounting(false);
              reload();
            }}
            onCancel={() => setCounting(false)}
          />
        ) : (
          <button type="button" className="primary-button" onClick={() => setCounting(true)}>
            عدّ الصندوق
          </button>
        )}
        <DrawerCountList counts={counts} />
      </>
    );
  };

  return (
    <section className="panel cash-drawer">
      <div className="panel-title">
        <Wallet size={16} aria-hidden="true" /> الصندوق الآن
      </div>
      {body()}
    </section>
  );
}
