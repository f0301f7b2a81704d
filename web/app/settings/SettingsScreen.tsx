import { RefreshCw } from "lucide-react";
import { businessTypeById, shopKindOf } from "../navigation/businessTypes";
import { fallbackShop } from "../root/appData";
import type { PageProps } from "../root/pageProps";
import { PageHead } from "../ui/PageHead";
import { DevicePanel } from "./DevicePanel";
import { ImportScreen } from "./ImportScreen";
import { ShopForm } from "./ShopForm";

type SettingsProps = Pick<
  PageProps,
  "data" | "session" | "token" | "notify" | "saveShop" | "refreshAll"
>;

export function SettingsScreen({
  data,
  session,
  token,
  notify,
  saveShop,
  refreshAll,
}: SettingsProps) {
  const shop = data.shop ?? fallbackShop(session);
  const restaurant = shopKindOf(shop.business_type) === "restaurant";
  const owner = session.merchant._isOwner === true;
  const reloadShown = () => refreshAll();
  return (
    <div className="settings-page">
      <PageHead
        eyebrow={businessTypeById(shop.business_type).short}
        title={`إعدادات ${restaurant ? "المطعم" : "المحل"}`}
        description="بيانات المحل التي تظهر على الفواتير، والمستخدمون، والنسخ الاحتياطي."
        action={
          <button type="button" className="secondary-button" onClick={() => location.reload()}>
            <RefreshCw size={16} aria-hidden="true" />
            إعادة تحميل
          </button>
        }
      />
      <ShopForm
        shop={shop}
        owner={owner}
        anyInvoice={data.invoices.length > 0}
        notify={notify}
        saveShop={saveShop}
        refreshAll={reloadShown}
      />
      {owner && (
        <>
          {/* Kitchen screen and tables-and-tablets panels go here, for a stored restaurant type. */}
          <ImportScreen
            token={token}
            notify={notify}
            refreshAll={reloadShown}
            restaurant={restaurant}
          />
          {/* The dollar rate and cashier devices panels go here, before this device's panel. */}
          <DevicePanel notify={notify} />
        </>
      )}
    </div>
  );
}
