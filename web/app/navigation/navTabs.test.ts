import { describe, expect, it } from "vitest";
import { localSession, type Session } from "../signin/localSession";
import { businessTypeOfKind, enabledFeatures, shopBusinessType, shopKindOf } from "./businessTypes";
import { frameBusinessType, navLabel, visibleTabs } from "./navTabs";

const owner = localSession({ id: "u1", name: "سامر", role: "owner" }, false);
const cashier = localSession({ id: "u2", name: "رنا", role: "cashier" }, false);
const linkedOwner = localSession({ id: "u1", name: "سامر", role: "owner" }, true);

function labels(
  session: Session,
  shop: { business_type?: unknown; feature_flags?: unknown } | null,
  desktop = true,
): string[] {
  const context = { session, shop, desktop };
  const type = frameBusinessType(context);
  return visibleTabs(context).map((shown) => navLabel(shown, type, desktop));
}

describe("desktop navigation by role and shop kind", () => {
  it.each<[string, Session, string, string[]]>([
    [
      "owner",
      owner,
      "retail",
      [
        "البيع",
        "المنتجات",
        "العروض",
        "الفواتير",
        "العملاء",
        "المصاريف",
        "التقارير",
        "الحسابات",
        "الإعدادات",
      ],
    ],
    [
      "owner",
      owner,
      "restaurant",
      [
        "البيع",
        "المنيو",
        "العروض",
        "الفواتير",
        "العملاء",
        "المصاريف",
        "التقارير",
        "الحسابات",
        "الوصفات",
        "الإعدادات",
      ],
    ],
    ["cashier", cashier, "retail", ["البيع", "الفواتير"]],
    ["cashier", cashier, "restaurant", ["البيع", "الفواتير"]],
    ["linked owner", linkedOwner, "retail", ["البيع", "الفواتير", "الإعدادات"]],
    ["linked owner", linkedOwner, "restaurant", ["البيع", "الفواتير", "الإعدادات"]],
  ])("%s of a %s", (_who, session, businessType, expected) => {
    expect(labels(session, { business_type: businessType })).toEqual(expected);
  });

  it.each<[string, unknown]>([
    ["empty", ""],
    ["unknown", "bakery"],
    ["another browser type", "grocery"],
    ["missing", undefined],
  ])("a stored type that is %s is a shop", (_case, stored) => {
    expect(labels(owner, { business_type: stored })).toEqual(
      labels(owner, { business_type: "retail" }),
    );
  });

  it("takes the session merchant's type while no shop is loaded", () => {
    const restaurantOwner: Session = {
      ...owner,
      merchant: { ...owner.merchant, business_type: "restaurant" },
    };
    expect(labels(restaurantOwner, null)).toContain("المنيو");
    expect(labels(owner, null)).not.toContain("الوصفات");
  });
});

describe("feature overrides", () => {
  it.each<[string, Record<string, boolean>, string[], string[]]>([
    ["raw materials on a shop shows recipes", { raw_materials: true }, ["الوصفات"], []],
    ["no quick sale hides sales and products", { pos: false }, [], ["البيع", "المنتجات"]],
    [
      "no clients and suppliers hides clients",
      { clients: false, suppliers: false },
      [],
      ["العملاء"],
    ],
    [
      "an override false of a feature the type lacks changes nothing",
      { tables: false },
      ["البيع"],
      [],
    ],
  ])("%s", (_case, flags, shown, hidden) => {
    const tabs = labels(owner, { business_type: "retail", feature_flags: flags });
    for (const label of shown) expect(tabs).toContain(label);
    for (const label of hidden) expect(tabs).not.toContain(label);
  });

  it("applies overrides in key order after the type's set", () => {
    expect(enabledFeatures("retail", { expiry: true, pos: false })).toEqual(
      new Set([
        "barcode",
        "invoices",
        "returns",
        "clients",
        "suppliers",
        "expenses",
        "reports",
        "archive",
        "branches",
        "staff",
        "branch_stock",
        "expiry",
      ]),
    );
  });
});

describe("browser mode", () => {
  it("hides the desktop-only tabs and keeps the table labels", () => {
    const tabs = labels(owner, { business_type: "retail" }, false);
    expect(tabs).not.toContain("العروض");
    expect(tabs).not.toContain("الحسابات");
    expect(tabs).toContain("المتجر");
    expect(tabs).not.toContain("الإدارة");
  });

  it("shows the administration tab to administrators only", () => {
    const admin: Session = { ...owner, merchant: { ...owner.merchant, _isAdmin: true } };
    expect(labels(admin, { business_type: "retail" }, false)).toContain("الإدارة");
    expect(labels(admin, { business_type: "retail" }, true)).not.toContain("الإدارة");
  });

  it("keeps a stored type as it is", () => {
    expect(shopBusinessType("grocery", false)).toBe("grocery");
    expect(shopBusinessType("", false)).toBe("retail");
  });
});

describe("shop kinds", () => {
  it.each<[unknown, string, string]>([
    ["restaurant", "restaurant", "restaurant"],
    ["retail", "shop", "retail"],
    ["grocery", "shop", "retail"],
    [undefined, "shop", "retail"],
  ])("type %j is kind %s, stored back as %s", (type, kind, stored) => {
    expect(shopKindOf(type)).toBe(kind);
    expect(businessTypeOfKind(shopKindOf(type))).toBe(stored);
  });
});
