import { describe, expect, it } from "vitest";
import { CASHIER_PERMISSIONS, hasPermission, localSession, PERMISSION_KEYS } from "./localSession";

const granted = (permissions: Record<string, boolean>) =>
  PERMISSION_KEYS.filter((key) => permissions[key]);

describe("local sessions", () => {
  it.each<[string, "owner" | "cashier", boolean, string[], boolean]>([
    [
      "owner on the main till",
      "owner",
      false,
      ["sale", "returns", "edit_invoices", "products", "expenses", "debt", "reports", "settings"],
      true,
    ],
    ["owner on a linked till", "owner", true, ["sale", "edit_invoices", "settings"], false],
    ["cashier", "cashier", false, ["sale", "edit_invoices"], false],
    ["cashier on a linked till", "cashier", true, ["sale", "edit_invoices"], false],
  ])("%s", (_who, role, linked, keys, isOwner) => {
    const session = localSession({ id: "u1", name: "سامر", role }, linked);
    expect(granted(session.permissions)).toEqual(keys);
    expect(session.merchant).toEqual({
      id: "local",
      name: "سامر",
      email: "",
      _isOwner: isOwner,
      _linked: linked,
    });
    if (isOwner) expect(session.staff).toBeNull();
    else
      expect(session.staff).toEqual({
        id: "u1",
        merchant_id: "local",
        name: "سامر",
        username: "سامر",
        role: "cashier",
        permissions: session.permissions,
        status: "active",
      });
  });

  it("counts a missing key or missing permissions as not granted", () => {
    expect(hasPermission(CASHIER_PERMISSIONS, "sale")).toBe(true);
    expect(hasPermission(CASHIER_PERMISSIONS, "no_such_key")).toBe(false);
    expect(hasPermission(null, "sale")).toBe(false);
    expect(hasPermission({ sale: "yes" }, "sale")).toBe(false);
  });
});
