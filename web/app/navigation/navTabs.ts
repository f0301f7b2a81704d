// The navigation tabs and the rules that pick the ones a user sees.
import { plainObject } from "../../domain/json";
import {
  BadgeDollarSign,
  BadgePercent,
  Building2,
  ChartColumn,
  ChefHat,
  FileText,
  Landmark,
  type LucideIcon,
  MessageCircle,
  Package,
  Receipt,
  Settings,
  ShieldCheck,
  Sparkles,
  Users,
  WalletCards,
} from "lucide-react";
import { hasPermission, type Session } from "../signin/localSession";
import { enabledFeatures, type FeatureFlags, shopBusinessType } from "./businessTypes";

export type TabMode = "both" | "desktop" | "browser";

export interface NavTab {
  id: string;
  label: string;
  icon: LucideIcon;
  /** The permission key the user needs; none for a tab open to everyone. */
  permission: string | null;
  /** At least one of these must be enabled; an empty list sets no condition. */
  features: readonly string[];
  mode: TabMode;
}

function tab(
  id: string,
  label: string,
  icon: LucideIcon,
  permission: string | null,
  features: readonly string[],
  mode: TabMode = "both",
): NavTab {
  return { id, label, icon, permission, features, mode };
}

export const NAV_TABS: readonly NavTab[] = [
  tab("sales", "البيع", BadgeDollarSign, "sale", ["pos"]),
  tab("alerts", "الذكاء والتنبيهات", Sparkles, null, [], "browser"),
  tab("products", "المنتجات", Package, "products", [
    "pos",
    "raw_materials",
    "variants",
    "expiry",
    "serials",
  ]),
  tab("offers", "العروض", BadgePercent, "products", [], "desktop"),
  tab("invoices", "الفواتير", FileText, "reports", ["invoices"]),
  tab("clients", "العملاء", Users, "debt", ["clients", "suppliers"]),
  tab("expenses", "المصاريف", WalletCards, "expenses", ["expenses"]),
  tab("reports", "المتجر", ChartColumn, "reports", ["reports"]),
  tab("accounts", "الحسابات", Landmark, "reports", [], "desktop"),
  tab(
    "orders",
    "الطلبات",
    Receipt,
    "orders",
    ["orders", "delivery", "kitchen", "tables", "work_orders", "appointments"],
    "browser",
  ),
  tab("whatsappOrders", "واتساب", MessageCircle, "orders", ["orders", "delivery"], "browser"),
  tab("raw", "الوصفات", ChefHat, "products", ["raw_materials", "recipes", "production"]),
  tab(
    "premium",
    "الفروع والمستخدمين",
    Building2,
    "staff",
    ["branches", "staff", "branch_stock"],
    "browser",
  ),
  tab("settings", "الإعدادات", Settings, "settings", []),
  tab("admin", "الإدارة", ShieldCheck, null, [], "browser"),
];

export function tabById(id: string): NavTab | undefined {
  return NAV_TABS.find((candidate) => candidate.id === id);
}

export function tabVisible(
  tabId: string,
  businessType: unknown,
  overrides?: FeatureFlags | null,
): boolean {
  const found = tabById(tabId);
  if (!found || found.features.length === 0) return true;
  const features = enabledFeatures(businessType, overrides);
  return found.features.some((feature) => features.has(feature));
}

/** On the desktop the reports tab and a restaurant's products tab have their own words. */
export function navLabel(shown: NavTab, businessType: unknown, desktop: boolean): string {
  if (!desktop) return shown.label;
  if (shown.id === "reports") return "التقارير";
  if (shown.id === "products" && businessType === "restaurant") return "المنيو";
  return shown.label;
}

export interface NavContext {
  session: Session;
  shop: { business_type?: unknown; feature_flags?: unknown } | null;
  desktop: boolean;
  /** The alert rule of the browser build; the desktop never shows that tab. */
  alertsAllowed?: boolean;
}

/** The business type the frame works with: the shop's, else the session merchant's. */
export function frameBusinessType({ session, shop, desktop }: NavContext): string {
  return shopBusinessType(shop ? shop.business_type : session.merchant.business_type, desktop);
}

function featureFlags(shop: NavContext["shop"]): FeatureFlags {
  return plainObject<FeatureFlags>(shop?.feature_flags);
}

/** The first rule that decides wins, in this order. */
function shows(shown: NavTab, context: NavContext, businessType: string): boolean {
  const { session, desktop } = context;
  if (shown.mode === "browser" && desktop) return false;
  if (shown.mode === "desktop" && !desktop) return false;
  if (shown.id === "admin") return session.merchant._isAdmin === true;
  if (!tabVisible(shown.id, businessType, featureFlags(context.shop))) return false;
  if (shown.id === "alerts") return context.alertsAllowed === true;
  if (shown.id === "invoices" && desktop)
    return hasPermission(session.permissions, "edit_invoices");
  if (shown.permission === null) return true;
  return hasPermission(session.permissions, shown.permission);
}

export function visibleTabs(context: NavContext): NavTab[] {
  const businessType = frameBusinessType(context);
  return NAV_TABS.filter((shown) => shows(shown, context, businessType));
}
