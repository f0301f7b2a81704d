import { dbCall } from "../../boot/desktopCall";
import { ExpensesScreen } from "../expenses/ExpensesScreen";
import { InvoicesScreen } from "../invoices/InvoicesScreen";
import { OffersScreen } from "../offers/OffersScreen";
import { PosScreen } from "../pos/PosScreen";
import { ProductsScreen } from "../products/ProductsPage";
import { RecipesScreen } from "../recipes/RecipesScreen";
import { NotBuiltPanel } from "./NotBuiltPanel";
import type { PageProps } from "./pageProps";

// Pages whose screens come with later parts of the program; the router shows a plain panel.
const PENDING_TITLES: Readonly<Record<string, string>> = {
  clients: "العملاء",
  reports: "التقارير",
  accounts: "الحسابات",
  alerts: "الذكاء والتنبيهات",
  orders: "الطلبات",
  whatsappOrders: "واتساب",
  premium: "الفروع والمستخدمين",
  admin: "الإدارة",
};

export function PageRouter(props: PageProps) {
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
  if (page === "invoices") return <InvoicesScreen {...props} />;
  if (page === "offers") return <OffersScreen data={props.data} notify={props.notify} />;
  if (page === "settings") {
    return (
      <NotBuiltPanel title={props.session.merchant._linked ? "هذا جهاز كاشير" : "الإعدادات"} />
    );
  }
  const pending = PENDING_TITLES[page];
  if (pending) return <NotBuiltPanel title={pending} />;
  return <PosScreen {...props} />;
}
