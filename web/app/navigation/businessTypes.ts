// The business types with their feature sets, and the two shop kinds of the desktop program.

export const BASE_FEATURES = [
  "pos",
  "barcode",
  "invoices",
  "returns",
  "clients",
  "suppliers",
  "expenses",
  "reports",
  "archive",
] as const;

/** Every type also has these, after its own features. */
const SHARED_FEATURES = ["branches", "staff", "branch_stock"] as const;

export type StaffRole =
  | "cashier"
  | "waiter"
  | "kitchen"
  | "delivery"
  | "branch_manager"
  | "inventory"
  | "accountant"
  | "admin";

export interface BusinessType {
  id: string;
  label: string;
  short: string;
  description: string;
  /** The full feature set, in the order of listing. */
  features: readonly string[];
  staffRoles: readonly StaffRole[];
}

function businessType(
  id: string,
  label: string,
  short: string,
  description: string,
  ownFeatures: readonly string[],
  staffRoles: readonly StaffRole[],
): BusinessType {
  return {
    id,
    label,
    short,
    description,
    features: [...ownFeatures, ...SHARED_FEATURES],
    staffRoles,
  };
}

/** The first row is the default and stands for any id not in the table. */
export const BUSINESS_TYPES: readonly BusinessType[] = [
  businessType(
    "retail",
    "محل تجاري",
    "محل تجاري",
    "بيع سريع، باركود، منتجات، فواتير، ديون، موردين ومصاريف.",
    BASE_FEATURES,
    ["cashier", "inventory", "accountant", "branch_manager"],
  ),
  businessType(
    "restaurant",
    "مطعم / كافيه",
    "مطعم",
    "طلبات، طاولات، مطبخ، توصيل، وصفات، مواد أولية وحساب تكلفة الطبق.",
    [...BASE_FEATURES, "orders", "delivery", "tables", "kitchen", "raw_materials", "recipes"],
    ["cashier", "waiter", "kitchen", "delivery", "branch_manager", "accountant"],
  ),
  businessType(
    "grocery",
    "سوبرماركت / بقالة",
    "سوبرماركت",
    "باركود سريع، بيع بالوزن، مخزون كبير، موردين وتنبيهات نقص وانتهاء صلاحية.",
    [...BASE_FEATURES, "weighted_sale", "expiry"],
    ["cashier", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "wholesale",
    "جملة وتوزيع",
    "جملة",
    "عملاء جملة، أسعار جملة، طلبات، توصيل، مندوبين، ديون وموردين.",
    [...BASE_FEATURES, "orders", "delivery", "sales_reps", "wholesale_prices"],
    ["cashier", "delivery", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "ecommerce",
    "متجر إلكتروني",
    "متجر إلكتروني",
    "طلبات، حالات توصيل، عملاء، كوبونات، ومبيعات تعتمد على التسليم.",
    [...BASE_FEATURES, "orders", "delivery", "coupons"],
    ["cashier", "delivery", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "pharmacy",
    "صيدلية",
    "صيدلية",
    "باركود، فواتير، عملاء، موردين، مخزون وانتهاء صلاحية.",
    [...BASE_FEATURES, "expiry"],
    ["cashier", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "fashion",
    "ملابس",
    "ملابس",
    "مقاسات، ألوان، موديلات، بيع وفواتير ومخزون.",
    [...BASE_FEATURES, "variants"],
    ["cashier", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "service",
    "صيانة وخدمات",
    "خدمات",
    "عملاء، أوامر عمل، قطع، مصاريف، دفعات وتقارير.",
    ["clients", "expenses", "reports", "archive", "work_orders", "serials"],
    ["cashier", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "manufacturing",
    "تصنيع بسيط",
    "تصنيع",
    "مواد أولية، وصفات، إنتاج، تكلفة، منتجات وفواتير.",
    [...BASE_FEATURES, "raw_materials", "recipes", "production"],
    ["cashier", "kitchen", "inventory", "branch_manager", "accountant"],
  ),
  businessType(
    "appointments",
    "صالون / مواعيد",
    "مواعيد",
    "حجوزات، عملاء، خدمات، مصاريف وتقارير.",
    ["clients", "expenses", "reports", "archive", "appointments"],
    ["cashier", "branch_manager", "accountant"],
  ),
];

export const FEATURE_LABELS: Readonly<Record<string, string>> = {
  pos: "بيع سريع",
  barcode: "باركود",
  weighted_sale: "بيع بالوزن",
  invoices: "فواتير",
  returns: "ترجيع",
  clients: "عملاء",
  suppliers: "موردين",
  expenses: "مصاريف",
  raw_materials: "مواد أولية",
  recipes: "وصفات وتكلفة",
  reports: "تقارير",
  archive: "أرشفة",
  orders: "طلبات",
  delivery: "توصيل",
  branches: "فروع",
  staff: "مستخدمين وصلاحيات",
  branch_stock: "مخزون فروع",
  tables: "طاولات",
  kitchen: "مطبخ",
  coupons: "كوبونات",
  serials: "سيريال وضمان",
  expiry: "انتهاء صلاحية",
  variants: "مقاسات وألوان",
  work_orders: "أوامر عمل",
  appointments: "مواعيد",
  production: "إنتاج",
  sales_reps: "مندوبين",
  wholesale_prices: "أسعار جملة",
};

export const STAFF_ROLES: Readonly<Record<StaffRole, string>> = {
  cashier: "كاشير",
  waiter: "ويتر",
  kitchen: "مطبخ",
  delivery: "توصيل",
  branch_manager: "مدير فرع",
  inventory: "مخزون",
  accountant: "محاسب",
  admin: "مدير",
};

export type ShopKind = "restaurant" | "shop";

export const SHOP_KIND_LABELS: Readonly<Record<ShopKind, string>> = {
  restaurant: "مطعم أو كافيه",
  shop: "محل أو بقالة",
};

/** Feature overrides of the shop: true adds a feature, false removes it. */
export type FeatureFlags = Readonly<Record<string, unknown>>;

export function businessTypeById(id: unknown = "retail"): BusinessType {
  return BUSINESS_TYPES.find((type) => type.id === id) ?? BUSINESS_TYPES[0];
}

export function enabledFeatures(
  type: unknown = "retail",
  overrides: FeatureFlags | null | undefined = {},
): Set<string> {
  const features = new Set(businessTypeById(type).features);
  for (const [key, on] of Object.entries(overrides ?? {})) {
    if (on === true) features.add(key);
    else if (on === false) features.delete(key);
  }
  return features;
}

export function staffRolesOf(type: unknown): readonly StaffRole[] {
  return businessTypeById(type).staffRoles;
}

export function shopKindOf(type: unknown): ShopKind {
  return type === "restaurant" ? "restaurant" : "shop";
}

export function businessTypeOfKind(kind: unknown): "restaurant" | "retail" {
  return kind === "restaurant" ? "restaurant" : "retail";
}

/** The type a stored value stands for: on the desktop only a restaurant or a shop exists. */
export function shopBusinessType(stored: unknown, desktop: boolean): string {
  if (desktop) return businessTypeOfKind(shopKindOf(stored));
  return typeof stored === "string" && stored !== "" ? stored : "retail";
}
