import { memo } from "react";
import { dbCall } from "../../boot/desktopCall";
import { AccountsScreen } from "../accounts/AccountsScreen";
import { ClientsScreen } from "../clients/ClientsScreen";
import { ExpensesScreen } from "../expenses/ExpensesScreen";
import { InvoicesScreen } from "../invoices/InvoicesScreen";
import { LinkedTillPanel } from "../link/LinkedTillPanel";
import { OffersScreen } from "../offers/OffersScreen";
import { PosScreen } from "../pos/PosScreen";
import { ProductsScreen } from "../products/ProductsPage";
import { RecipesScreen } from "../recipes/RecipesScreen";
import { DesktopReportsScreen } from "../reports/DesktopReportsScreen";
import { SettingsScreen } from "../settings/SettingsScreen";
import type { PageProps } from "./pageProps";

// The online service's pages (alerts, orders, whatsappOrders, premium, admin) have no screen in
// this program: their ids fall through to the sales page like any unknown id.

// Memoised: the root draws again for every toast (each sale's, each dish the kitchen marks ready),
// which says nothing new to the page.
export const PageRouter = memo(function PageRouter(props: PageProps) {
  const { page } = props;
  if (page === "products") {
    return (
      <ProductsScreen
        data={props.data}
        loading={props.loading}
        notify={props.notify}
        refreshAll={props.refreshAll}
        dbCall={dbCall}
      />
    );
  }
  if (page === "expenses") {
    return (
      <ExpensesScreen
        expenses={props.data.expenses}
        notify={props.notify}
        refreshAll={props.refreshAll}
        dbCall={dbCall}
      />
    );
  }
  if (page === "raw") {
    return (
      <RecipesScreen
        products={props.data.products}
        roundingStep={Number(props.data.shop?.price_rounding_step) || 0}
        notify={props.notify}
        refreshAll={props.refreshAll}
        openPage={props.openPage}
        dbCall={dbCall}
      />
    );
  }
  if (page === "clients") {
    return (
      <ClientsScreen
        data={props.data}
        notify={props.notify}
        refreshAll={props.refreshAll}
        dbCall={dbCall}
      />
    );
  }
  if (page === "reports") {
    return (
      <DesktopReportsScreen
        data={props.data}
        token={props.token}
        notify={props.notify}
        dbCall={dbCall}
      />
    );
  }
  if (page === "accounts") {
    return <AccountsScreen shop={props.data.shop} notify={props.notify} dbCall={dbCall} />;
  }
  if (page === "invoices") return <InvoicesScreen {...props} />;
  if (page === "offers") return <OffersScreen data={props.data} notify={props.notify} />;
  if (page === "settings") {
    if (props.session.merchant._linked) return <LinkedTillPanel notify={props.notify} />;
    return <SettingsScreen {...props} />;
  }
  return <PosScreen {...props} />;
});
