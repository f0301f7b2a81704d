import { describe, expect, it, vi } from "vitest";
import {
  OWNER_PIN,
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
} from "../testing/backendHarness";

const refusal = (code: string, message: string) => ({ ok: false, code, message });

async function addCashier(test: TestBackend, name: string, pin: string) {
  return test.call("auth.addCashier", { name, pin });
}

async function signIn(test: TestBackend, user_id: string, pin: string) {
  return test.invoke("auth.login", { user_id, pin });
}

describe("first setup", () => {
  it("creates the owner, signs them in, stores the shop and writes the audit row", async () => {
    const test = await startTestBackend();
    const owner = await test.call("auth.setup", {
      shop_name: "  بقالة الأمل ",
      name: " سامر ",
      pin: OWNER_PIN,
      business_type: "retail",
    });
    expect(owner).toEqual({
      id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      name: "سامر",
      role: "owner",
    });

    const status = await test.call("auth.status", {});
    expect(status).toEqual({
      setup_done: true,
      user: owner,
      users: [owner],
      linked: null,
      install_kind: null,
    });
    const shop = await test.call("db", { action: "getShop" });
    expect(shop).toMatchObject({
      name: "بقالة الأمل",
      business_type: "retail",
      kind_chosen: true,
      inv_counter: 1000,
    });
    expect(shop).not.toHaveProperty("table_count");

    const [user] = await test.query<{
      pin_salt: string;
      pin_hash: string;
      created_at: string;
      active: number;
    }>("SELECT pin_salt, pin_hash, created_at, active FROM users");
    expect(user.pin_salt).toMatch(/^[0-9a-f]{32}$/);
    expect(user.pin_hash).toMatch(/^[0-9a-f]{64}$/);
    expect(user.created_at).toBe("2026-03-01T09:00:00.000Z");
    expect(user.active).toBe(1);
    expect(
      await test.query("SELECT action, entity, entity_id, user_id, detail_json FROM audit_log"),
    ).toEqual([
      {
        action: "user_setup",
        entity: "user",
        entity_id: owner.id,
        user_id: owner.id,
        detail_json: '{"name":"سامر"}',
      },
    ]);
  });

  it.each([
    { business_type: "restaurant", table_count: 250, stored: 200 },
    { business_type: "restaurant", table_count: 12.9, stored: 12 },
    { business_type: "restaurant", table_count: -3, stored: undefined },
    { business_type: "restaurant", table_count: "كثير", stored: undefined },
    { business_type: "retail", table_count: 8, stored: undefined },
  ])("stores table_count $stored for a $business_type with $table_count tables", async (setup) => {
    const test = await startSetUpBackend(setup as never);
    const shop = (await test.call("db", { action: "getShop" })) as Record<string, unknown>;
    expect(shop.table_count).toBe(setup.stored);
    expect(shop.business_type).toBe(setup.business_type);
  });

  it.each([
    { payload: { name: " ", pin: "12" }, answer: refusal("INVALID", "اكتب الاسم") },
    {
      payload: { name: "سامر", pin: "12a4" },
      answer: refusal("INVALID_PIN", "الرمز من 4 إلى 6 أرقام"),
    },
  ])("refuses $answer.code and writes nothing", async ({ payload, answer }) => {
    const test = await startTestBackend();
    await expect(test.invoke("auth.setup", payload)).resolves.toEqual(answer);
    expect(await test.query("SELECT COUNT(*) AS n FROM users")).toEqual([{ n: 0 }]);
  });

  it("answers ALREADY_SETUP the second time and changes nothing", async () => {
    const test = await startSetUpBackend();
    const before = await test.query(
      "SELECT * FROM users UNION ALL SELECT key, value_json, 0, 0, 0, 0, 0 FROM settings",
    );
    await expect(
      test.invoke("auth.setup", { shop_name: "غيره", name: "آخر", pin: "9999" }),
    ).resolves.toEqual(refusal("ALREADY_SETUP", "تم إعداد البرنامج مسبقًا"));
    expect(
      await test.query(
        "SELECT * FROM users UNION ALL SELECT key, value_json, 0, 0, 0, 0, 0 FROM settings",
      ),
    ).toEqual(before);
  });

  it("leaves nothing behind when the shop settings fail to save, so setup can be retried", async () => {
    const test = await startTestBackend();
    await test.driver.invoke("db_run", {
      sql: "CREATE TRIGGER refuse_settings BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'settings refused'); END",
      params: [],
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const failed = await test.invoke("auth.setup", { name: "سامر", pin: OWNER_PIN });
    expect(failed).toMatchObject({ ok: false, code: "INTERNAL" });
    expect(logged).toHaveBeenCalledWith("[dafrel] auth.setup failed", "settings refused");
    logged.mockRestore();
    expect(await test.query("SELECT COUNT(*) AS n FROM users")).toEqual([{ n: 0 }]);
    expect(await test.query("SELECT COUNT(*) AS n FROM audit_log")).toEqual([{ n: 0 }]);
    expect(await test.call("auth.status", {})).toMatchObject({ setup_done: false, user: null });

    await test.driver.invoke("db_run", { sql: "DROP TRIGGER refuse_settings", params: [] });
    await expect(test.call("auth.setup", { name: "سامر", pin: OWNER_PIN })).resolves.toMatchObject({
      role: "owner",
    });
  });
});

describe("sign-in", () => {
  it("signs a user in with the right PIN, also typed in Arabic-Indic digits, and out again", async () => {
    const test = await startSetUpBackend();
    await test.call("auth.logout", {});
    expect(await test.call("auth.status", {})).toMatchObject({ user: null });
    await expect(signIn(test, test.ownerId, "١٢٣٤")).resolves.toEqual({
      ok: true,
      data: { id: test.ownerId, name: "سامر", role: "owner" },
    });
    expect(await test.call("auth.status", {})).toMatchObject({ user: { id: test.ownerId } });
  });

  it.each([
    ["a wrong PIN", "owner", "9999"],
    ["a PIN that breaks the rule", "owner", "12"],
    ["an unknown user", "no-such-user", OWNER_PIN],
    ["no user id at all", undefined, OWNER_PIN],
  ])("answers WRONG_PIN for %s and leaves the session as it was", async (_case, who, pin) => {
    const test = await startSetUpBackend();
    const userId = who === "owner" ? test.ownerId : who;
    await expect(test.invoke("auth.login", { user_id: userId, pin })).resolves.toEqual(
      refusal("WRONG_PIN", "الرمز غير صحيح"),
    );
    expect(await test.call("auth.status", {})).toMatchObject({ user: { id: test.ownerId } });
  });

  it("locks a user out after five wrong PINs, for longer after each lock, by the backend's clock", async () => {
    const test = await startSetUpBackend();
    const cashier = await addCashier(test, "ريم", "5555");
    const locked = (seconds: number) =>
      refusal("LOCKED", `محاولات كثيرة. حاول بعد ${seconds} ثانية`);

    for (let i = 1; i <= 4; i++) {
      expect(await signIn(test, cashier.id, "0000")).toMatchObject({ code: "WRONG_PIN" });
    }
    expect(await signIn(test, cashier.id, "0000")).toMatchObject({ code: "WRONG_PIN" });
    test.clock.now += 10_500;
    expect(await signIn(test, cashier.id, "0000")).toEqual(locked(20));
    expect(await signIn(test, cashier.id, "5555")).toEqual(locked(20));
    // The refusals did not lengthen the lock.
    test.clock.now += 19_500;
    expect(await signIn(test, cashier.id, "0000")).toMatchObject({ code: "WRONG_PIN" });
    expect(await signIn(test, cashier.id, "5555")).toEqual(locked(60));

    // Another user is not affected by these failures.
    expect(await signIn(test, test.ownerId, OWNER_PIN)).toMatchObject({ ok: true });

    test.clock.now += 60_000;
    expect(await signIn(test, cashier.id, "5555")).toMatchObject({
      ok: true,
      data: { id: cashier.id },
    });
    // Success cleared the record: four more failures lock nothing.
    for (let i = 1; i <= 4; i++) await signIn(test, cashier.id, "0000");
    expect(await signIn(test, cashier.id, "5555")).toMatchObject({ ok: true });
  });

  it("counts failures for an unknown id towards a lock of that id", async () => {
    const test = await startSetUpBackend();
    for (let i = 1; i <= 5; i++) await signIn(test, "ghost", "1111");
    await expect(signIn(test, "ghost", "1111")).resolves.toMatchObject({ code: "LOCKED" });
  });
});

describe("cashiers", () => {
  it("are added by the owner and listed after the owner, by name", async () => {
    const test = await startSetUpBackend();
    const zaid = await addCashier(test, " زيد ", "2222");
    const ahmad = await addCashier(test, "أحمد", "3333");
    expect(zaid).toMatchObject({ name: "زيد", role: "cashier" });
    const { users } = await test.call("auth.status", {});
    expect(users.map((user) => user.name)).toEqual(["سامر", "أحمد", "زيد"]);
    const audit = await test.query(
      "SELECT action, entity_id, user_id, detail_json FROM audit_log WHERE action = 'user_create' ORDER BY id",
    );
    expect(audit).toEqual([
      {
        action: "user_create",
        entity_id: zaid.id,
        user_id: test.ownerId,
        detail_json: '{"name":"زيد","role":"cashier"}',
      },
      {
        action: "user_create",
        entity_id: ahmad.id,
        user_id: test.ownerId,
        detail_json: '{"name":"أحمد","role":"cashier"}',
      },
    ]);
  });

  it("cannot be added by a cashier, by nobody, or without a name or a valid PIN", async () => {
    const test = await startSetUpBackend();
    const cashier = await addCashier(test, "ريم", "5555");
    await expect(test.invoke("auth.addCashier", { name: "", pin: "12" })).resolves.toEqual(
      refusal("INVALID", "اكتب الاسم"),
    );
    await expect(test.invoke("auth.addCashier", { name: "هادي", pin: "1234567" })).resolves.toEqual(
      refusal("INVALID_PIN", "الرمز من 4 إلى 6 أرقام"),
    );
    await signIn(test, cashier.id, "5555");
    await expect(test.invoke("auth.addCashier", { name: "هادي", pin: "6666" })).resolves.toEqual(
      refusal("FORBIDDEN", "صاحب المحل فقط يضيف المستخدمين"),
    );
    await test.call("auth.logout", {});
    await expect(test.invoke("auth.addCashier", { name: "هادي", pin: "6666" })).resolves.toEqual(
      refusal("NOT_SIGNED_IN", "سجّل الدخول أولًا"),
    );
    expect(await test.query("SELECT COUNT(*) AS n FROM users")).toEqual([{ n: 2 }]);
  });
});

describe("changePin", () => {
  it("lets a cashier change their own PIN and the owner anyone's, but not a cashier another's", async () => {
    const test = await startSetUpBackend();
    const cashier = await addCashier(test, "ريم", "5555");
    await signIn(test, cashier.id, "5555");
    await expect(
      test.invoke("auth.changePin", { user_id: cashier.id, pin: "7777" }),
    ).resolves.toEqual({ ok: true, data: null });
    await expect(
      test.invoke("auth.changePin", { user_id: test.ownerId, pin: "7777" }),
    ).resolves.toEqual(refusal("FORBIDDEN", "لا يمكنك تغيير رمز مستخدم آخر"));
    expect(await signIn(test, cashier.id, "5555")).toMatchObject({ code: "WRONG_PIN" });
    expect(await signIn(test, cashier.id, "7777")).toMatchObject({ ok: true });

    await signIn(test, test.ownerId, OWNER_PIN);
    await expect(
      test.invoke("auth.changePin", { user_id: cashier.id, pin: "٨٨٨٨" }),
    ).resolves.toMatchObject({ ok: true });
    expect(await signIn(test, cashier.id, "8888")).toMatchObject({ ok: true });
    expect(await signIn(test, test.ownerId, OWNER_PIN)).toMatchObject({ ok: true });

    expect(
      await test.query(
        "SELECT entity_id, user_id, detail_json FROM audit_log WHERE action = 'pin_change' ORDER BY id",
      ),
    ).toEqual([
      { entity_id: cashier.id, user_id: cashier.id, detail_json: "{}" },
      { entity_id: cashier.id, user_id: test.ownerId, detail_json: "{}" },
    ]);
  });

  it("answers NOT_FOUND for a user that does not exist and writes nothing", async () => {
    const test = await startSetUpBackend();
    const before = await test.query("SELECT COUNT(*) AS n FROM audit_log");
    await expect(
      test.invoke("auth.changePin", { user_id: "no-such-user", pin: "4321" }),
    ).resolves.toEqual(refusal("NOT_FOUND", "المستخدم غير موجود"));
    expect(await test.query("SELECT COUNT(*) AS n FROM audit_log")).toEqual(before);
  });

  it.each([
    [{ user_id: "x", pin: "12" }, "signed in", refusal("INVALID_PIN", "الرمز من 4 إلى 6 أرقام")],
    [{ user_id: "x", pin: "1234" }, "signed out", refusal("NOT_SIGNED_IN", "سجّل الدخول أولًا")],
  ])("refuses %j when %s", async (payload, state, answer) => {
    const test = await startSetUpBackend();
    if (state === "signed out") await test.call("auth.logout", {});
    await expect(test.invoke("auth.changePin", payload)).resolves.toEqual(answer);
  });
});
