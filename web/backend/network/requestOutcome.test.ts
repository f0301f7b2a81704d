// The main till's answer to a linked till asking what became of a change whose answer it lost:
// asked as one of the main till's active users, like the till's database actions, and, once it
// says "never made", that change arriving later is refused.
import { beforeAll, describe, expect, it } from "vitest";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTill, sendTillMessage, type TillLink } from "../testing/testTill";

let shop: TestBackend & { ownerId: string };
let till: TillLink;

const post = async (path: string, token: string, body: string) => {
  const result = await shop.invoke("lan.request", { method: "POST", path, token, body });
  if (!result.ok) return { status: 500, json: { code: result.code, message: result.message } };
  return result.data as { status: number; json: unknown };
};
const send = (message: Record<string, unknown>) =>
  sendTillMessage(
    (token, body) => post("/lan/api/cashier", token, body),
    till,
    message,
    shop.clock.now,
  );

const askAbout = (id: string, user_id: unknown = shop.ownerId) =>
  send({ op: "outcome", action: "insertClient", request_id: id, user_id });
const addClient = (id: string, phone: string) =>
  send({
    op: "db",
    user_id: shop.ownerId,
    action: "insertClient",
    payload: { id, name: "سعاد", phone },
  });

beforeAll(async () => {
  shop = await startSetUpBackend({}, { forWholeFile: true });
  await shop.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  await shop.driver.invoke("db_run", {
    sql: "INSERT INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES ('U-OLD', 'قديم', 'cashier', 's', 'h', 0, '2026-01-01T00:00:00.000Z')",
    params: [],
  });
  const { code } = await shop.call("lan.pairStart", { role: "cashier" });
  till = await pairTestTill(
    async (body) => post("/lan/api/cashier/pair", "", JSON.stringify(body)),
    code,
  );
});

describe("a linked till's question about a lost answer", () => {
  it.each([
    ["no user", undefined],
    ["a deactivated user", "U-OLD"],
    ["a user the main till does not know", "U-NOBODY"],
  ])("is refused when asked as %s, as a database action is", async (_name, userId) => {
    expect(await askAbout("CL-ASKED", userId ?? "")).toMatchObject({
      changed: false,
      answer: {
        error: {
          code: "USER_NOT_FOUND",
          message: "هذا المستخدم لم يعد موجودًا. سجّل الدخول من جديد",
        },
      },
    });
  });

  it("finds a change that was made, with the action's answer", async () => {
    expect((await addClient("CL-MADE", "0944111111")).answer.data).toMatchObject([
      { id: "CL-MADE" },
    ]);
    expect((await askAbout("CL-MADE")).answer).toMatchObject({
      found: true,
      data: [{ id: "CL-MADE" }],
    });
  });

  it("keeps its word 'never made': the change arriving afterwards is refused and leaves nothing", async () => {
    expect((await askAbout("CL-LATE")).answer).toMatchObject({ found: false });
    expect((await addClient("CL-LATE", "0944222222")).answer).toMatchObject({
      error: { code: "SAID_NOT_MADE" },
    });
    expect(await shop.query("SELECT id FROM clients WHERE id = 'CL-LATE'")).toEqual([]);
    expect((await askAbout("CL-LATE")).answer).toMatchObject({ found: false });
    // The owner's audit log says which till was told so, and for whom.
    expect(
      await shop.query(
        "SELECT entity, user_id, detail_json FROM audit_log WHERE action = 'link_unmade' AND entity_id = 'CL-LATE'",
      ),
    ).toEqual([
      {
        entity: "link_request",
        user_id: shop.ownerId,
        detail_json: JSON.stringify({ action: "insertClient", device_no: till.device_no }),
      },
    ]);
  });
});
