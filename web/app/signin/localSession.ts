// Permission keys of the screens and the session the sign-in screen hands to the application root.

export const PERMISSION_KEYS = [
  "sale",
  "orders",
  "returns",
  "edit_invoices",
  "products",
  "stock_transfer",
  "expenses",
  "debt",
  "reports",
  "settings",
  "staff",
  "view_smart_alerts",
  "manage_smart_alerts",
  "view_financial_alerts",
  "view_ai_assistant",
  "manage_ai_assistant",
] as const;

export type PermissionKey = (typeof PERMISSION_KEYS)[number];
export type Permissions = Record<PermissionKey, boolean>;

function permissionSet(granted: readonly PermissionKey[]): Permissions {
  return Object.fromEntries(
    PERMISSION_KEYS.map((key) => [key, granted.includes(key)]),
  ) as Permissions;
}

export const OWNER_PERMISSIONS = permissionSet([
  "sale",
  "returns",
  "edit_invoices",
  "products",
  "expenses",
  "debt",
  "reports",
  "settings",
]);
export const CASHIER_PERMISSIONS = permissionSet(["sale", "edit_invoices"]);
export const LINKED_OWNER_PERMISSIONS = permissionSet(["sale", "edit_invoices", "settings"]);

export function hasPermission(
  permissions: Partial<Record<string, unknown>> | null | undefined,
  key: string,
): boolean {
  return permissions?.[key] === true;
}

/** A user as `auth.status` and `auth.login` answer it. */
export interface SignedInUser {
  id: string;
  name: string;
  role: "owner" | "cashier";
}

export interface SessionMerchant {
  id: string;
  name: string;
  email: string;
  _isOwner: boolean;
  _linked: boolean;
  /** Browser sessions only. */
  _isAdmin?: boolean;
  business_type?: string;
}

export interface SessionStaff {
  id: string;
  merchant_id: string;
  name: string;
  username: string;
  role: "cashier";
  permissions: Permissions;
  status: "active";
}

export interface Session {
  token: string;
  merchant: SessionMerchant;
  staff: SessionStaff | null;
  permissions: Permissions;
}

export const DESKTOP_TOKEN = "desktop-local";

export function localSession(user: SignedInUser, linked: boolean): Session {
  const mainOwner = user.role === "owner" && !linked;
  const permissions = mainOwner
    ? OWNER_PERMISSIONS
    : user.role === "owner"
      ? LINKED_OWNER_PERMISSIONS
      : CASHIER_PERMISSIONS;
  return {
    token: DESKTOP_TOKEN,
    merchant: { id: "local", name: user.name, email: "", _isOwner: mainOwner, _linked: linked },
    staff: mainOwner
      ? null
      : {
          id: user.id,
          merchant_id: "local",
          name: user.name,
          username: user.name,
          role: "cashier",
          permissions,
          status: "active",
        },
    permissions,
  };
}
