import { describe, expect, it } from "vitest";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTill, type TillPairingBody } from "../testing/testTill";
import { bytesToBase64, randomBytes, type RandomSource } from "./bytes";
import { hmacBase64, sha256Hex } from "./cryptoKeys";

const TABLET_EXPIRED = {
  code: "PAIRING_EXPIRED",
  message: "رمز الربط انتهى. اطلب رمزًا جديدًا من كمبيوتر الكاشير: الإعدادات ← الطاولات والأجهزة",
};
const TILL_EXPIRED = {
  code: "PAIRING_EXPIRED",
  message: "رمز الربط انتهى. اطلب رمزًا جديدًا من الجهاز الرئيسي: الإعدادات ← أجهزة الكاشير",
};
const WRONG = { code: "PAIRING_WRONG", message: "رمز الربط غير صحيح" };
const FORBIDDEN = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };

/** The platform's randomness, but pairing codes (4-byte draws) come from `codes` while it lasts. */
function scriptedRandom() {
  const codes: number[][] = [];
  const source: RandomSource = (n) =>
    n === 4 && codes.length > 0 ? Uint8Array.from(codes.shift()!) : randomBytes(n);
  return { source, codes };
}

type Shop = TestBackend & { ownerId: string; codes: number[][] };

async function openShop(): Promise<Shop> {
  const random = scriptedRandom();
  const test = await startSetUpBackend({}, { random: random.source });
  await test.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  return { ...test, codes: random.codes };
}

async function startPairing(shop: Shop, role: string): Promise<string> {
  return (await shop.call("lan.pairStart", { role })).code;
}

async function lanPost(shop: Shop, path: string, body: unknown, peer = "192.168.1.20") {
  const result = await shop.invoke("lan.request", {
    method: "POST",
    path,
    token: "",
    body: JSON.stringify(body),
    peer,
  });
  if (!result.ok) return { status: 500, json: { code: result.code, message: result.message } };
  return result.data as { status: number; json: Record<string, unknown> };
}

async function pairTablet(shop: Shop, code: string, name?: string, peer?: string) {
  const answer = await lanPost(shop, "/lan/api/pair", { code, name }, peer);
  return answer.status === 200 ? answer.json : { status: answer.status, ...answer.json };
}

const refused = (refusal: { code: string; message: string }) => ({ status: 400, ...refusal });

const tillSender = (shop: Shop) => (body: TillPairingBody) =>
  lanPost(shop, "/lan/api/cashier/pair", body);

describe("pairing codes", () => {
  it.each([
    [[0, 0, 0, 42], "000042"],
    [[0, 0x0f, 0x42, 0x3f], "999999"],
    [[0, 0x0f, 0x42, 0x40], "000000"],
    [[0xff, 0xff, 0xff, 0xff], "967295"],
  ])("four random bytes %j give the code %s", async (bytes, code) => {
    const shop = await openShop();
    shop.codes.push(bytes);
    expect(await shop.call("lan.pairStart", { role: "kitchen" })).toEqual({
      code,
      role: "kitchen",
      expires_at: new Date(shop.clock.now + 600_000).toISOString(),
    });
  });

  it.each([
    ["cashier", "cashier"],
    ["waiter", "waiter"],
    ["KITCHEN", "waiter"],
    [undefined, "waiter"],
  ])("the role %j is opened as %s", async (role, opened) => {
    const shop = await openShop();
    expect((await shop.call("lan.pairStart", { role })).role).toBe(opened);
  });

  it("is the owner's to ask for", async () => {
    const shop = await openShop();
    const cashier = await shop.call("auth.addCashier", { name: "ريم", pin: "5678" });
    await shop.call("auth.login", { user_id: cashier.id, pin: "5678" });
    for (const op of [
      "lan.pairStart",
      "lan.pairOpen",
      "lan.devices",
      "lan.revoke",
      "lan.cashiers",
    ]) {
      expect(await shop.invoke(op, { role: "waiter", id: "D1" })).toEqual(FORBIDDEN);
    }
    await shop.call("auth.logout", {});
    expect(await shop.invoke("lan.pairStart", { role: "waiter" })).toEqual(FORBIDDEN);
  });
});

describe("a tablet's pairing", () => {
  it("pairs with digits typed among spaces and dashes, stores only the token's hash, and closes the code", async () => {
    const shop = await openShop();
    shop.codes.push([0, 0x01, 0xe2, 0x40]); // 123456
    expect(await startPairing(shop, "kitchen")).toBe("123456");
    const paired = (await pairTablet(shop, " 12-34 56 ", "  ")) as {
      token: string;
      device: { id: string; name: string; role: string };
    };
    expect(paired.token).toMatch(/^[0-9a-f]{64}$/);
    expect(paired.device).toEqual({
      id: expect.stringMatching(/^D[0-9A-F]{12}$/),
      name: "تابلت المطبخ",
      role: "kitchen",
    });
    expect(
      await shop.query(
        "SELECT id, role, token_hash, created_at, device_no, secret FROM lan_devices",
      ),
    ).toEqual([
      {
        id: paired.device.id,
        role: "kitchen",
        token_hash: await sha256Hex(paired.token),
        created_at: new Date(shop.clock.now).toISOString(),
        device_no: null,
        secret: null,
      },
    ]);
    expect(
      await shop.query(
        "SELECT entity, entity_id, user_id, detail_json FROM audit_log WHERE action = 'device_pair'",
      ),
    ).toEqual([
      {
        entity: "lan_device",
        entity_id: paired.device.id,
        user_id: shop.ownerId,
        detail_json: JSON.stringify({ name: "تابلت المطبخ", role: "kitchen" }),
      },
    ]);
    expect(await pairTablet(shop, "123456")).toEqual(refused(TABLET_EXPIRED));
  });

  it("names a waiter's tablet by default and keeps at most 40 characters of a given name", async () => {
    const shop = await openShop();
    const long = "  " + "ن".repeat(39) + "😀😀  ";
    const first = await pairTablet(shop, await startPairing(shop, "waiter"), long);
    expect(first).toMatchObject({ device: { name: "ن".repeat(39) + "😀", role: "waiter" } });
    const second = await pairTablet(shop, await startPairing(shop, "waiter"));
    expect(second).toMatchObject({ device: { name: "آيباد الويتر" } });
  });

  it("counts five digits as a wrong code, answers the fifth wrong try as wrong and the sixth as expired", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "waiter");
    expect(await pairTablet(shop, code.slice(0, 5))).toEqual(refused(WRONG));
    for (let attempt = 2; attempt <= 5; attempt++) {
      expect(await pairTablet(shop, code === "000000" ? "111111" : "000000")).toEqual(
        refused(WRONG),
      );
    }
    expect(await pairTablet(shop, code)).toEqual(refused(TABLET_EXPIRED));
  });

  it("closes a code to an address after its five wrong tries, and to all after fifty", async () => {
    const shop = await openShop();
    shop.codes.push([0, 0, 0, 1]);
    const code = await startPairing(shop, "waiter");
    const guess = (peer: string) => pairTablet(shop, "999999", undefined, peer);
    for (let attempt = 1; attempt <= 5; attempt++) {
      expect(await guess("192.168.1.66")).toEqual(refused(WRONG));
    }
    expect(await guess("192.168.1.66")).toEqual(refused(TABLET_EXPIRED));
    expect(await pairTablet(shop, code, undefined, "192.168.1.66")).toEqual(
      refused(TABLET_EXPIRED),
    );
    // Nine more addresses, five each, make fifty in all: no address may try again.
    for (let address = 1; address <= 9; address++) {
      for (let attempt = 1; attempt <= 5; attempt++) {
        expect(await guess(`fe80::${address}`)).toEqual(refused(WRONG));
      }
    }
    expect(await pairTablet(shop, code, undefined, "192.168.1.20")).toEqual(
      refused(TABLET_EXPIRED),
    );
  });

  it("pairs the owner's waiter with the right code after a stranger's wrong guesses from another address", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "waiter");
    const wrong = code === "000000" ? "111111" : "000000";
    for (let attempt = 1; attempt <= 5; attempt++) {
      expect(await pairTablet(shop, wrong, undefined, "192.168.1.66")).toEqual(refused(WRONG));
    }
    expect(await pairTablet(shop, code, "ويتر", "192.168.1.20")).toMatchObject({
      device: { name: "ويتر", role: "waiter" },
    });

    const tillCode = await startPairing(shop, "cashier");
    const tillWrong = tillCode === "000000" ? "111111" : "000000";
    const fromStranger = (body: TillPairingBody) =>
      lanPost(shop, "/lan/api/cashier/pair", body, "192.168.1.66");
    for (let attempt = 1; attempt <= 5; attempt++) {
      await expect(pairTestTill(fromStranger, tillWrong)).rejects.toMatchObject(WRONG);
    }
    await expect(pairTestTill(fromStranger, tillCode)).rejects.toMatchObject(TILL_EXPIRED);
    expect(await pairTestTill(tillSender(shop), tillCode)).toMatchObject({ device_no: 2 });
  });

  it("tells the panel whether the code on show can still pair", async () => {
    const shop = await openShop();
    shop.codes.push([0, 0, 0, 1], [0, 0, 0, 2]);
    const isOpen = async (code: string) => (await shop.call("lan.pairOpen", { code })).open;
    const first = await startPairing(shop, "waiter");
    expect(await isOpen(first)).toBe(true);
    const second = await startPairing(shop, "waiter");
    expect([await isOpen(first), await isOpen(second)]).toEqual([false, true]);
    // One address worn out leaves the code open to the others; fifty wrong tries close it.
    for (let address = 1; address <= 9; address++) {
      for (let attempt = 1; attempt <= 5; attempt++) {
        await pairTablet(shop, first, undefined, `10.0.0.${address}`);
      }
      expect(await isOpen(second)).toBe(true);
    }
    for (let attempt = 1; attempt <= 5; attempt++) await pairTablet(shop, first);
    expect(await isOpen(second)).toBe(false);

    const third = await startPairing(shop, "kitchen");
    shop.clock.now += 600_001;
    expect(await isOpen(third)).toBe(false);
    const fourth = await startPairing(shop, "kitchen");
    await pairTablet(shop, fourth, "مطبخ");
    expect(await shop.call("lan.pairOpen", { code: fourth })).toEqual({
      open: false,
      paired: { id: expect.stringMatching(/^D/), name: "مطبخ" },
    });
    // The next code was not the one the kitchen tablet used.
    const fifth = await startPairing(shop, "waiter");
    expect(await shop.call("lan.pairOpen", { code: fifth })).toEqual({ open: true, paired: null });
    expect((await shop.call("lan.pairOpen", { code: fourth })).paired).toBeNull();
  });

  it("a new code kills the old one, whose try counts against the new code", async () => {
    const shop = await openShop();
    shop.codes.push([0, 0, 0, 1], [0, 0, 0, 2], [0, 0, 0, 3]);
    const old = await startPairing(shop, "waiter");
    const current = await startPairing(shop, "waiter");
    expect(await pairTablet(shop, old)).toEqual(refused(WRONG));
    for (let attempt = 2; attempt <= 4; attempt++) {
      expect(await pairTablet(shop, old)).toEqual(refused(WRONG));
    }
    expect(await pairTablet(shop, current)).toMatchObject({ device: { role: "waiter" } });
  });

  it("pairs until the tenth minute has passed", async () => {
    const shop = await openShop();
    let code = await startPairing(shop, "waiter");
    shop.clock.now += 600_000;
    expect(await pairTablet(shop, code)).toMatchObject({ device: { role: "waiter" } });
    code = await startPairing(shop, "waiter");
    shop.clock.now += 600_001;
    expect(await pairTablet(shop, code)).toEqual(refused(TABLET_EXPIRED));
  });

  it("refuses a tablet with a code opened for a till, counting the try", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "cashier");
    for (let attempt = 1; attempt <= 5; attempt++) {
      expect(await pairTablet(shop, code)).toEqual(refused(WRONG));
    }
    expect(await pairTablet(shop, code)).toEqual(refused(TABLET_EXPIRED));
    expect(await shop.query("SELECT id FROM lan_devices")).toEqual([]);
  });

  it("finds no open code before one was asked for", async () => {
    const shop = await openShop();
    expect(await pairTablet(shop, "123456")).toEqual(refused(TABLET_EXPIRED));
  });
});

describe("a till's pairing", () => {
  it("gives the till its id, number, secret and the shop's id in a box only it can open", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "cashier");
    const link = await pairTestTill(tillSender(shop), code.slice(0, 3) + "-" + code.slice(3));
    const [row] = await shop.query<Record<string, unknown>>(
      "SELECT id, name, role, token_hash, device_no, secret FROM lan_devices",
    );
    const [shopId] = await shop.query<{ value_json: string }>(
      "SELECT value_json FROM settings WHERE key = 'shop_id'",
    );
    expect(link).toEqual({
      device_id: row.id,
      device_no: 2,
      secret: row.secret,
      shop_id: JSON.parse(shopId.value_json),
      name: "كاشير 2",
    });
    expect(row).toMatchObject({ name: "كاشير 2", role: "cashier", device_no: 2 });
    expect(row.id).toMatch(/^C[0-9A-F]{12}$/);
    expect(row.token_hash).toBe(await sha256Hex(link.secret));
    expect(link.shop_id).toMatch(/^[0-9a-f-]{36}$/);
    expect(
      await shop.query("SELECT user_id, detail_json FROM audit_log WHERE action = 'device_pair'"),
    ).toEqual([
      {
        user_id: shop.ownerId,
        detail_json: JSON.stringify({ name: "كاشير 2", role: "cashier", device_no: 2 }),
      },
    ]);
    // The code is used up, and the next till keeps the same shop id.
    await expect(pairTestTill(tillSender(shop), code)).rejects.toMatchObject(TILL_EXPIRED);
    const next = await pairTestTill(tillSender(shop), await startPairing(shop, "cashier"), "بار");
    expect(next).toMatchObject({ device_no: 3, shop_id: link.shop_id, name: "بار" });
  });

  it("numbers tills 2 to 9 and never again, even after all were revoked", async () => {
    const shop = await openShop();
    const numbers: number[] = [];
    for (let till = 0; till < 8; till++) {
      const link = await pairTestTill(tillSender(shop), await startPairing(shop, "cashier"));
      numbers.push(link.device_no);
      await shop.call("lan.revoke", { id: link.device_id });
    }
    expect(numbers).toEqual([2, 3, 4, 5, 6, 7, 8, 9]);
    await expect(
      pairTestTill(tillSender(shop), await startPairing(shop, "cashier")),
    ).rejects.toMatchObject({ code: "DEVICE_LIMIT", message: "الحد 8 أجهزة كاشير إضافية" });
  });

  // A till pairing again (with a main till restored from an older copy) asks for its number.
  it.each([
    ["a number no till holds", 6, 6],
    ["a revoked till's number", 3, 4],
    ["a paired till's number", 2, 4],
    ["a number past the last till", 10, 4],
    ["the main till's number", 1, 4],
    ["a number written as text", "6", 4],
    ["a fraction", 5.5, 4],
  ])(
    "asked for %s, gives %s the number it asked or else the next one",
    async (_name, asked, given) => {
      const shop = await openShop();
      await pairTestTill(tillSender(shop), await startPairing(shop, "cashier"));
      const revoked = await pairTestTill(tillSender(shop), await startPairing(shop, "cashier"));
      await shop.call("lan.revoke", { id: revoked.device_id });
      const asking = (body: TillPairingBody) =>
        tillSender(shop)({ ...body, device_no: asked } as TillPairingBody);
      expect(await pairTestTill(asking, await startPairing(shop, "cashier"))).toMatchObject({
        device_no: given,
      });
    },
  );

  it("refuses another protocol without counting it, and a wrong proof or a tablet's code counting it", async () => {
    const shop = await openShop();
    const tabletCode = await startPairing(shop, "kitchen");
    await expect(pairTestTill(tillSender(shop), tabletCode)).rejects.toMatchObject(WRONG);
    const code = await startPairing(shop, "cashier");
    for (let attempt = 0; attempt < 6; attempt++) {
      await expect(pairTestTill(tillSender(shop), code, "", 2)).rejects.toMatchObject({
        code: "VERSION",
        message: "حدّث Dafrel على الجهازين إلى الإصدار نفسه",
      });
    }
    const wrong = code === "000000" ? "000001" : "000000";
    for (let attempt = 0; attempt < 4; attempt++) {
      await expect(pairTestTill(tillSender(shop), wrong)).rejects.toMatchObject(WRONG);
    }
    expect(await pairTestTill(tillSender(shop), code)).toMatchObject({ device_no: 2 });
  });

  it("answers an expired code with the till's message", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "cashier");
    shop.clock.now += 600_001;
    await expect(pairTestTill(tillSender(shop), code)).rejects.toMatchObject(TILL_EXPIRED);
  });

  it("writes nothing and uses no number for a till key that cannot be used, and the code keeps its tries", async () => {
    const shop = await openShop();
    const code = await startPairing(shop, "cashier");
    await expect(
      pairTestTill(tillSender(shop), "999999" === code ? "000000" : "999999"),
    ).rejects.toMatchObject(WRONG);
    const badPub = bytesToBase64(new Uint8Array(65).fill(4));
    const answer = await lanPost(shop, "/lan/api/cashier/pair", {
      pub: badPub,
      proof: await hmacBase64(code, badPub),
      name: "",
      protocol: 1,
    });
    expect(answer).toEqual({
      status: 500,
      json: { code: "INTERNAL", message: "حدث خطأ غير متوقع. لم تُحفظ العملية." },
    });
    expect(await shop.query("SELECT id FROM lan_devices")).toEqual([]);
    expect(await shop.query("SELECT id FROM audit_log WHERE entity = 'lan_device'")).toEqual([]);
    expect(await shop.query("SELECT key FROM settings WHERE key = 'shop_id'")).toEqual([]);
    // One wrong try before, three after: a fifth counted try would have closed the code.
    for (let attempt = 0; attempt < 3; attempt++) {
      await expect(
        pairTestTill(tillSender(shop), code === "999999" ? "000000" : "999999"),
      ).rejects.toMatchObject(WRONG);
    }
    expect(await pairTestTill(tillSender(shop), code)).toMatchObject({ device_no: 2 });
  });
});

describe("paired devices", () => {
  it("lists the unrevoked devices in pairing order, revokes once, and lists tills with refused sales", async () => {
    const shop = await openShop();
    const waiter = (await pairTablet(shop, await startPairing(shop, "waiter"), "ويتر 1")) as {
      device: { id: string };
    };
    shop.clock.now += 1000;
    const till = await pairTestTill(tillSender(shop), await startPairing(shop, "cashier"), "بار");
    shop.clock.now += 1000;
    const kitchen = (await pairTablet(shop, await startPairing(shop, "kitchen"))) as {
      device: { id: string };
    };
    const at = (offset: number) => new Date(shop.clock.now - 2000 + offset).toISOString();
    expect(await shop.call("lan.devices", {})).toEqual([
      {
        id: waiter.device.id,
        name: "ويتر 1",
        role: "waiter",
        created_at: at(0),
        last_seen_at: null,
        device_no: null,
        queued: 0,
        app_version: null,
      },
      {
        id: till.device_id,
        name: "بار",
        role: "cashier",
        created_at: at(1000),
        last_seen_at: null,
        device_no: 2,
        queued: 0,
        app_version: null,
      },
      {
        id: kitchen.device.id,
        name: "تابلت المطبخ",
        role: "kitchen",
        created_at: at(2000),
        last_seen_at: null,
        device_no: null,
        queued: 0,
        app_version: null,
      },
    ]);

    expect(await shop.call("lan.revoke", { id: waiter.device.id })).toEqual({
      id: waiter.device.id,
    });
    const notPaired = { ok: false, code: "NOT_FOUND", message: "الجهاز غير مربوط" };
    expect(await shop.invoke("lan.revoke", { id: waiter.device.id })).toEqual(notPaired);
    expect(await shop.invoke("lan.revoke", {})).toEqual(notPaired);
    expect((await shop.call("lan.devices", {})).map((device) => device.id)).toEqual([
      till.device_id,
      kitchen.device.id,
    ]);
    expect(
      await shop.query(
        "SELECT entity_id, user_id, detail_json FROM audit_log WHERE action = 'device_revoke'",
      ),
    ).toEqual([
      { entity_id: waiter.device.id, user_id: shop.ownerId, detail_json: '{"name":"ويتر 1"}' },
    ]);

    for (const [id, at] of [
      ["S1", "t1"],
      ["S2", "t2"],
    ]) {
      await shop.query(
        "INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at) VALUES ('sync_reject', 'lan_device', ?, 'U', ?, ?)",
        [till.device_id, JSON.stringify({ op_id: id, code: "INVALID_PAYMENT", device_no: 2 }), at],
      );
    }
    const cashiers = await shop.call("lan.cashiers", {});
    expect(cashiers.devices.map((device) => device.id)).toEqual([till.device_id]);
    expect(cashiers.rejected).toEqual([
      { op_id: "S2", code: "INVALID_PAYMENT", device_no: 2, reported_at: "t2" },
      { op_id: "S1", code: "INVALID_PAYMENT", device_no: 2, reported_at: "t1" },
    ]);
  });
});
