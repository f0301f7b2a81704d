import { describe, expect, it } from "vitest";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { readSetting, writeSetting } from "../shop/settingsStore";
import { runAction } from "../actions/runAction";

const driver = useHostDriver();
const ctx = { user_id: "owner-1", now: () => "2026-03-01T09:00:00.000Z" };
const OPS = { branches: [{ id: "BR-MAIN", name: "الفرع الرئيسي", address: "" }], employees: [] };

describe("online-only actions on the desktop", () => {
  it.each(["getStaff", "getRawMaterials", "getMerchants"])(
    "%s answers an empty list",
    async (action) => {
      const db = await openMigratedDatabase(driver);
      await expect(runAction(db, action, {}, ctx)).resolves.toEqual([]);
    },
  );

  it.each([
    "addOrder",
    "updateOrderStatus",
    "completeOrderOps",
    "recordEmployeeSale",
    "transferBranchStock",
    "insertRawMaterial",
    "insertStaff",
    "insertMerchant",
    "updateMerchant",
    "deleteMerchant",
  ])("%s is refused with NOT_AVAILABLE", async (action) => {
    const db = await openMigratedDatabase(driver);
    expect(await refusalOf(runAction(db, action, { id: "X" }, ctx), action)).toEqual({
      code: "NOT_AVAILABLE",
      message: "هذه الميزة غير متاحة في نسخة الجهاز بعد",
    });
  });
});

describe("updatePremiumOps", () => {
  it.each([
    ["its premium_ops member", { premium_ops: OPS }, OPS],
    ["the whole payload when that member is missing", OPS, OPS],
  ])("stores %s in the shop setting and keeps the other keys", async (_case, payload, stored) => {
    const db = await openMigratedDatabase(driver);
    await writeSetting(db, "shop", { name: "مطعم", premium_ops: { branches: [] } });
    await expect(runAction(db, "updatePremiumOps", payload, ctx)).resolves.toEqual(stored);
    expect(await readSetting(db, "shop")).toEqual({ name: "مطعم", premium_ops: stored });
  });

  it("starts the shop setting when none is stored yet", async () => {
    const db = await openMigratedDatabase(driver);
    await runAction(db, "updatePremiumOps", { premium_ops: OPS }, ctx);
    expect(await readSetting(db, "shop")).toEqual({ premium_ops: OPS });
  });
});
