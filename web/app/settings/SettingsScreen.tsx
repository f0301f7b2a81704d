import { RefreshCw } from "lucide-react";
import { businessTypeById, shopKindOf } from "../navigation/businessTypes";
import { fallbackShop } from "../root/appData";
import type { PageProps } from "../root/pageProps";
import { PageHead } from "../ui/PageHead";
import { isAndroid } from "../../boot/environment";
import { CashierDevicesPanel } from "./CashierDevicesPanel";
import { DevicePanel } from "./DevicePanel";
import { DollarRatePanel } from "./DollarRatePanel";
import { ImportScreen } from "./ImportScreen";
import { KitchenSettingsPanel } from "./KitchenSettingsPanel";
import { ShopForm } from "./ShopForm";
import { TablesAndTabletsPanel } from "./TablesAndTabletsPanel";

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
  // The panels follow the stored type, not a kind the sign-in guessed.
  const storedRestaurant = shop.business_type === "restaurant";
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
        loaded={data.shop !== null}
        owner={owner}
        anyInvoice={data.invoices.length > 0}
        notify={notify}
        saveShop={saveShop}
        refreshAll={reloadShown}
      />
      {owner && (
        <>
          {storedRestaurant && !isAndroid() && (
            <KitchenSettingsPanel shop={shop} notify={notify} saveShop={saveShop} />
          )}
          {storedRestaurant && (
            <TablesAndTabletsPanel shop={shop} notify={notify} saveShop={saveShop} />
          )}
          <ImportScreen
            token={token}
            notify={notify}
            refreshAll={reloadShown}
            restaurant={restaurant}
          />
          <DollarRatePanel
            shop={shop}
            loaded={data.shop !== null}
            token={token}
            notify={notify}
            refreshAll={reloadShown}
          />
          {!isAndroid() && <CashierDevicesPanel shop={shop} notify={notify} saveShop={saveShop} />}
          <DevicePanel notify={notify} mainTill={!session.merchant._linked} />
        </>
      )}
    </div>
  );
}
