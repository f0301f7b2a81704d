import { describe, expect, it } from "vitest";
import { startSetUpBackend } from "../testing/backendHarness";

const OWNER_ONLY = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };
const NOT_AVAILABLE = {
  ok: false,
  code: "NOT_AVAILABLE",
  message: "هذه الميزة غير متاحة في نسخة الجهاز بعد",
};

describe("the db operation", () => {
  it("refuses everyone while nobody is signed in", async () => {
    const test = await startSetUpBackend();
    await test.call("auth.logout", {});
    await expect(test.invoke("db", { action: "getShop" })).resolves.toEqual({
      ok: false,
      code: "NOT_SIGNED_IN",
      message: "سجّل الدخول أولًا",
    });
  });

  it("serves a cashier the cashier actions only", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });

    await expect(test.invoke("db", { action: "getShop" })).resolves.toMatchObject({
      ok: true,
      data: { merchant_id: "local" },
    });
    for (const action of ["upsertShop", "getReport", "noSuchAction", "constructor"]) {
      await expect(test.invoke("db", { action, payload: { name: "x" } })).resolves.toEqual(
        OWNER_ONLY,
      );
    }
    expect(await test.call("db", { action: "getShop" })).toMatchObject({ name: "بقالة الأمل" });
  });

  it("serves a cashier the order counter, one number a call, and the online service's lists as empty", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });

    expect(await test.call("db", { action: "incInvCounter" })).toEqual({ counter: 1001 });
    expect(await test.call("db", { action: "incInvCounter" })).toEqual({ counter: 1002 });
    for (const action of ["getStaff", "getRawMaterials", "getMerchants"]) {
      await expect(test.invoke("db", { action })).resolves.toEqual({ ok: true, data: [] });
    }
  });

  it.each(["noSuchAction", "constructor", "__proto__", ""])(
    "answers NOT_AVAILABLE to the owner for the action %j outside the table",
    async (action) => {
      const test = await startSetUpBackend();
      await expect(test.invoke("db", { action })).resolves.toEqual(NOT_AVAILABLE);
    },
  );

  it("writes as the signed-in user at the backend's time", async () => {
    const test = await startSetUpBackend();
    test.clock.now = Date.UTC(2026, 5, 1);
    await test.call("db", { action: "upsertShop", payload: { phone: "0933" } });
    expect(await test.call("db", { action: "getShop" })).toMatchObject({ phone: "0933" });
  });
});
