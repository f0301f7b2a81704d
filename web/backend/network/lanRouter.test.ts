import { beforeAll, describe, expect, it } from "vitest";
import { startHostDriver } from "../../test/hostDriver";
import { recordCalls } from "../../test/recordCalls";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTill, type TillLink } from "../testing/testTill";
import { openBox, sealBox } from "./cryptoBox";
import { newTillSecret } from "./cryptoKeys";

const TABLET_LAN_OFF = ["LAN_OFF", "الأجهزة على شبكة المحل متوقفة من إعدادات الكاشير"];
const TILL_LAN_OFF = ["LAN_OFF", "شبكة المحل متوقفة على الجهاز الرئيسي"];
const INVALID = ["INVALID", "طلب غير مفهوم"];
const TABLET_UNPAIRED = ["UNPAIRED", "هذا الجهاز غير مربوط بكمبيوتر الكاشير"];
const TILL_UNPAIRED = ["UNPAIRED", "الجهاز الرئيسي لا يعرف هذا الجهاز. أعد ربطه برمز جديد"];
const TILL_REVOKED = ["REVOKED", "أُلغي ربط هذا الجهاز من الجهاز الرئيسي"];
const KITCHEN_OFF = ["KITCHEN_OFF", "شاشة المطبخ متوقفة من إعدادات الكاشير"];
const NOT_FOUND = ["NOT_FOUND", "غير موجود"];
const OK: string[] = [];

type Caller =
  | "nobody"
  | "waiter"
  | "kitchen"
  | "revoked waiter"
  | "upper-case waiter"
  | "till"
  | "revoked till"
  | "unknown till";
type Body = string | { box: "own" | "other" };

type Shop = TestBackend & { ownerId: string };
let shop: Shop;
const tokens = new Map<Caller, string>();
const tills = new Map<Caller, TillLink>();
const deviceIds = new Map<Caller, string>();

async function pairTabletAs(caller: Caller, role: string): Promise<void> {
  const { code } = await shop.call("lan.pairStart", { role });
  const answer = await shop.call("lan.request", {
    method: "POST",
    path: "/lan/api/pair",
    body: JSON.stringify({ code }),
  });
  const { json } = answer as { json: { token: string; device: { id: string } } };
  tokens.set(caller, json.token);
  deviceIds.set(caller, json.device.id);
}

async function pairTillAs(caller: Caller): Promise<void> {
  const { code } = await shop.call("lan.pairStart", { role: "cashier" });
  const link = await pairTestTill(async (body) => {
    const answer = await shop.call("lan.request", {
      method: "POST",
      path: "/lan/api/cashier/pair",
      body: JSON.stringify(body),
    });
    return answer as { status: number; json: unknown };
  }, code);
  tills.set(caller, link);
  tokens.set(caller, link.device_id);
  deviceIds.set(caller, link.device_id);
}

const setShop = (lan_enabled: boolean, kitchen_screen: boolean) =>
  shop.call("db", { action: "upsertShop", payload: { lan_enabled, kitchen_screen } });

beforeAll(async () => {
  shop = await startSetUpBackend(
    { business_type: "restaurant", table_count: 4 },
    { forWholeFile: true },
  );
  await setShop(true, true);
  await pairTabletAs("waiter", "waiter");
  await pairTabletAs("kitchen", "kitchen");
  await pairTabletAs("revoked waiter", "waiter");
  await pairTillAs("till");
  await pairTillAs("revoked till");
  for (const caller of ["revoked waiter", "revoked till"] as const) {
    await shop.call("lan.revoke", { id: deviceIds.get(caller) });
  }
  tokens.set("upper-case waiter", tokens.get("waiter")!.toUpperCase());
  tokens.set("unknown till", "C0123456789AB");
  tokens.set("nobody", "");
});

let boxes = 0;
async function bodyText(caller: Caller, body: Body): Promise<string> {
  if (typeof body === "string") return body;
  const secret = body.box === "own" ? tills.get(caller)!.secret : newTillSecret();
  // As a till seals it: an id of its own and the time it is sent.
  const message = { op: "ping", queued: 0, nonce: `box-${++boxes}`, sent_at: shop.clock.now };
  return JSON.stringify({ box: await sealBox(secret, message) });
}

async function ask(caller: Caller, method: string, path: string, body: Body = "") {
  const result = await shop.invoke("lan.request", {
    id: 1,
    method,
    path,
    query: "x=1",
    token: tokens.get(caller),
    body: await bodyText(caller, body),
  });
  if (!result.ok) throw new Error(`lan.request failed: ${result.code}`);
  return result.data as { status: number; json: Record<string, unknown> };
}

// prettier-ignore
const CASES: [boolean, boolean, Caller, string, string, Body, number, string[]][] = [
  // The shop network switched off: every path, pairing included; a bad body is found first.
  [false, true, "waiter", "GET", "/lan/api/me", "", 403, TABLET_LAN_OFF],
  [false, true, "nobody", "POST", "/lan/api/pair", '{"code":"123456"}', 403, TABLET_LAN_OFF],
  [false, true, "nobody", "GET", "/lan/api/nothing", "", 403, TABLET_LAN_OFF],
  [false, true, "till", "POST", "/lan/api/cashier", { box: "own" }, 403, TILL_LAN_OFF],
  [false, true, "nobody", "POST", "/lan/api/cashier/pair", "{}", 403, TILL_LAN_OFF],
  [false, true, "waiter", "GET", "/lan/api/me", "{not json", 400, INVALID],
  [true, true, "waiter", "POST", "/lan/api/table/send", "{not json", 400, INVALID],
  // Bodies: "null" and nothing are empty objects.
  [true, true, "waiter", "GET", "/lan/api/me", "null", 200, OK],
  [true, true, "waiter", "GET", "/lan/api/me", "", 200, OK],
  // Tablet routes need a lower-case token of an unrevoked tablet, whatever the path.
  [true, true, "nobody", "GET", "/lan/api/me", "", 401, TABLET_UNPAIRED],
  [true, true, "nobody", "GET", "/lan/api/nothing", "", 401, TABLET_UNPAIRED],
  [true, true, "nobody", "GET", "/lan/api/pair", "", 401, TABLET_UNPAIRED],
  [true, true, "upper-case waiter", "GET", "/lan/api/me", "", 401, TABLET_UNPAIRED],
  [true, true, "revoked waiter", "GET", "/lan/api/tables", "", 401, TABLET_UNPAIRED],
  [true, true, "till", "GET", "/lan/api/me", "", 401, TABLET_UNPAIRED],
  [true, true, "waiter", "GET", "/lan/api/pair", "", 404, NOT_FOUND],
  // Methods are upper-cased, an empty one is GET; paths match exactly.
  [true, true, "waiter", "get", "/lan/api/tables", "", 200, OK],
  [true, true, "waiter", "", "/lan/api/menu", "", 200, OK],
  [true, true, "waiter", "POST", "/lan/api/menu", "", 404, NOT_FOUND],
  [true, true, "waiter", "GET", "/lan/api/tables/", "", 404, NOT_FOUND],
  // Each role has its own routes.
  [true, true, "waiter", "GET", "/lan/api/kitchen", "", 404, NOT_FOUND],
  [true, true, "kitchen", "GET", "/lan/api/menu", "", 404, NOT_FOUND],
  [true, true, "kitchen", "get", "/lan/api/kitchen", "", 200, OK],
  // A kitchen tablet while the kitchen screen is off: refused on any path but "me".
  [true, false, "kitchen", "GET", "/lan/api/kitchen", "", 403, KITCHEN_OFF],
  [true, false, "kitchen", "GET", "/lan/api/menu", "", 403, KITCHEN_OFF],
  [true, false, "kitchen", "GET", "/lan/api/nothing", "", 403, KITCHEN_OFF],
  [true, false, "kitchen", "GET", "/lan/api/me", "", 200, OK],
  [true, false, "waiter", "GET", "/lan/api/tables", "", 200, OK],
  // A domain function's refusal is a 400 with its own code and words.
  [true, true, "waiter", "POST", "/lan/api/table/send", '{"table_no":1,"lines":[],"request_id":"req-00000001"}', 400, ["EMPTY_ORDER", "لا أصناف في الطلب"]],
  [true, true, "waiter", "POST", "/lan/api/table/send", '{"table_no":9,"lines":[],"request_id":"req-00000001"}', 400, ["INVALID", "رقم الطاولة غير صحيح"]],
  [true, true, "kitchen", "POST", "/lan/api/kitchen/status", '{"status":"ready"}', 400, ["NOT_FOUND", "الطلب غير موجود في المطبخ"]],
  [true, true, "nobody", "POST", "/lan/api/pair", '{"code":"123456"}', 400, ["PAIRING_EXPIRED", "رمز الربط انتهى. اطلب رمزًا جديدًا من كمبيوتر الكاشير: الإعدادات ← الطاولات والأجهزة"]],
  // Tills: known by their device id, opened by their own secret.
  [true, true, "unknown till", "POST", "/lan/api/cashier", { box: "other" }, 401, TILL_UNPAIRED],
  [true, true, "waiter", "POST", "/lan/api/cashier", { box: "other" }, 401, TILL_UNPAIRED],
  [true, true, "till", "POST", "/lan/api/cashier", { box: "other" }, 401, TILL_UNPAIRED],
  [true, true, "till", "POST", "/lan/api/cashier", '{"box":"no box"}', 401, TILL_UNPAIRED],
  // Only the till itself, whose box opens, learns it was revoked: to others it is unknown.
  [true, true, "revoked till", "POST", "/lan/api/cashier", { box: "own" }, 401, TILL_REVOKED],
  [true, true, "revoked till", "POST", "/lan/api/cashier", { box: "other" }, 401, TILL_UNPAIRED],
  [true, true, "revoked till", "POST", "/lan/api/cashier", '{"box":"no box"}', 401, TILL_UNPAIRED],
  [true, true, "till", "POST", "/lan/api/cashier", { box: "own" }, 200, OK],
  [true, true, "till", "GET", "/lan/api/cashier", { box: "own" }, 401, TABLET_UNPAIRED],
];

describe("lan.request", () => {
  it.each(CASES)(
    "lan %s, kitchen %s: %s %s %s with %j answers %i %j",
    async (lanOn, kitchenOn, caller, method, path, body, status, [code, message]) => {
      await setShop(lanOn, kitchenOn);
      const answer = await ask(caller, method, path, body);
      expect({
        status: answer.status,
        code: answer.json?.code,
        message: answer.json?.message,
      }).toEqual({
        status,
        code: status === 200 ? undefined : code,
        message: status === 200 ? undefined : message,
      });
    },
  );

  it("tells a tablet who it is and the shop's name", async () => {
    await setShop(true, true);
    const { json } = await ask("kitchen", "GET", "/lan/api/me");
    expect(json).toEqual({
      device: {
        id: expect.stringMatching(/^D/),
        name: "تابلت المطبخ",
        role: "kitchen",
        created_at: expect.any(String),
        last_seen_at: expect.any(String),
      },
      shop: { name: "بقالة الأمل" },
    });
  });

  it("answers a till's boxed message inside a box under its secret", async () => {
    await setShop(true, true);
    const { json } = await ask("till", "POST", "/lan/api/cashier", { box: "own" });
    expect(json.changed).toBe(false);
    expect(await openBox(tills.get("till")!.secret, String(json.box))).toEqual({
      protocol: 1,
      now: shop.clock.now,
      name: "بقالة الأمل",
      shop_id: expect.any(String),
      held: 0,
      nonce: `box-${boxes}`,
    });
  });
});

describe("a tablet's request", () => {
  it("reads the settings and the device by index, and notes the device as seen at most once a minute", async () => {
    const driver = startHostDriver();
    const recorded = recordCalls(driver.invoke);
    const test = await startSetUpBackend({}, { driver: { ...driver, invoke: recorded.invoke } });
    await test.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
    const { code } = await test.call("lan.pairStart", { role: "waiter" });
    const paired = await test.call("lan.request", {
      method: "POST",
      path: "/lan/api/pair",
      body: JSON.stringify({ code }),
    });
    const token = (paired as { json: { token: string } }).json.token;
    const me = async () => {
      recorded.calls.length = 0;
      const answer = await test.call("lan.request", { method: "GET", path: "/lan/api/me", token });
      return {
        seen: (answer as { json: { device: { last_seen_at: string | null } } }).json.device
          .last_seen_at,
        statements: recorded.calls.filter((call) => call.cmd.startsWith("db_")).length,
      };
    };
    const start = new Date(test.clock.now).toISOString();
    // One statement reads both; a second notes the device seen.
    expect(await me()).toEqual({ seen: null, statements: 2 });
    test.clock.now += 60_000;
    expect(await me()).toEqual({ seen: start, statements: 1 });
    test.clock.now += 1;
    expect(await me()).toEqual({ seen: start, statements: 2 });
    expect(await me()).toEqual({
      seen: new Date(test.clock.now).toISOString(),
      statements: 1,
    });

    const plan = await test.query<{ detail: string }>(
      "EXPLAIN QUERY PLAN SELECT id FROM lan_devices WHERE token_hash = ? AND revoked_at IS NULL",
      ["x"],
    );
    expect(plan.map((step) => step.detail).join(" ")).toMatch(/USING INDEX/);
  });
});

// A restored hand-made copy may spell the device columns in capitals, which SQLite accepts: the
// router reads them by the names its statements give them.
describe("a device table whose columns are spelt in capitals", () => {
  it("still lets its tablet and its till in, and the owner still lists them", async () => {
    const own = await startSetUpBackend();
    await own.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
    const request = async (path: string, token: string, body: unknown) =>
      (await own.call("lan.request", {
        method: "POST",
        path,
        token,
        body: JSON.stringify(body),
      })) as { status: number; json: Record<string, unknown> };
    const { code } = await own.call("lan.pairStart", { role: "waiter" });
    const tablet = (await request("/lan/api/pair", "", { code })).json as { token: string };
    const till = await pairTestTill(
      (body) => request("/lan/api/cashier/pair", "", body),
      (await own.call("lan.pairStart", { role: "cashier" })).code,
    );
    for (const column of ["id", "name", "role", "token_hash", "device_no", "secret", "queued"]) {
      await own.query(`ALTER TABLE lan_devices RENAME COLUMN ${column} TO ${column.toUpperCase()}`);
    }

    const me = await own.call("lan.request", {
      method: "GET",
      path: "/lan/api/me",
      token: tablet.token,
    });
    expect(me).toMatchObject({ status: 200, json: { device: { role: "waiter" } } });
    const ping = { op: "ping", queued: 0, nonce: "caps-1", sent_at: own.clock.now };
    const answer = await request("/lan/api/cashier", till.device_id, {
      box: await sealBox(till.secret, ping),
    });
    expect(answer.status).toBe(200);
    expect(await openBox(till.secret, String(answer.json.box))).toMatchObject({ protocol: 1 });
    expect(
      (await own.call("lan.devices", {})).map(({ role, device_no }) => ({ role, device_no })),
    ).toEqual([
      { role: "waiter", device_no: null },
      { role: "cashier", device_no: 2 },
    ]);
  });
});
