// A main till restored from a hand-made copy whose paired devices the program did not write: the
// columns spelt in capitals, the id without a type, and tills whose id is NULL or a number. The
// real host serves every route through the real router, keeps running, and names the rows it skips.
import { describe, expect, it } from "vitest";
import { OWNER_PIN } from "../testing/backendHarness";
import { pairTestTill } from "../testing/testTill";
import { restartServingMain, startServingMain, type ServingMain } from "../testing/linkedTills";
import { sealBox } from "./cryptoBox";

const COLUMNS =
  "id, name, role, token_hash, created_at, last_seen_at, revoked_at, device_no, secret, queued, app_version";

/** The device table made again by hand, with two till rows the server cannot know by their id. */
async function makeDevicesByHand(main: ServingMain): Promise<void> {
  await main.query(
    `CREATE TABLE devices_by_hand (ID, NAME TEXT, ROLE TEXT NOT NULL, TOKEN_HASH TEXT,
       CREATED_AT TEXT, LAST_SEEN_AT TEXT, REVOKED_AT TEXT, DEVICE_NO INTEGER, SECRET TEXT,
       QUEUED INTEGER, APP_VERSION TEXT)`,
  );
  await main.query(`INSERT INTO devices_by_hand SELECT ${COLUMNS} FROM lan_devices ORDER BY rowid`);
  await main.query(
    `INSERT INTO devices_by_hand (ID, NAME, ROLE, TOKEN_HASH, CREATED_AT, DEVICE_NO, SECRET)
     VALUES (NULL, 'بلا رقم', 'cashier', 'h-null', '2026-03-01T08:00:00.000Z', 3, 's'),
            (12345, 'برقم', 'cashier', 'h-number', '2026-03-01T08:00:00.000Z', 4, 's')`,
  );
  await main.query("DROP TABLE lan_devices");
  await main.query("ALTER TABLE devices_by_hand RENAME TO lan_devices");
}

describe("a restored file whose paired-device rows the host cannot all read", () => {
  it("answers every shop-network route, keeps the program running and names the rows it skips", async () => {
    const first = await startServingMain();
    const base = `http://127.0.0.1:${first.port}`;
    const http = async (method: string, path: string, token = "", body?: unknown) => {
      const response = await fetch(base + path, {
        method,
        redirect: "manual",
        headers: token ? { Authorization: `Bearer ${token}` } : {},
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await response.text();
      return {
        status: response.status,
        json: text ? (JSON.parse(text) as Record<string, unknown>) : {},
      };
    };
    const { code } = await first.call("lan.pairStart", { role: "waiter" });
    const paired = await http("POST", "/lan/api/pair", "", { code });
    const waiter = String(paired.json.token);
    const till = await pairTestTill(
      (body) => http("POST", "/lan/api/cashier/pair", "", body),
      await first.pairingCode(),
    );
    await makeDevicesByHand(first);
    await first.stopServing();
    await first.driver.kill();
    const main = await restartServingMain(first);

    const box = async () => ({
      box: await sealBox(till.secret, {
        op: "ping",
        queued: 0,
        nonce: "n-1",
        sent_at: main.clock.now,
      }),
    });
    // prettier-ignore
    const routes: [string, string, string, unknown, number, string?][] = [
      ["GET", "/lan/api/me", waiter, undefined, 200],
      ["GET", "/lan/api/menu", waiter, undefined, 200],
      ["GET", "/lan/api/tables", waiter, undefined, 200],
      ["POST", "/lan/api/table/send", waiter, { table_no: 1, lines: [], request_id: "req-00000001" }, 400, "INVALID"],
      ["GET", "/lan/api/kitchen", waiter, undefined, 404, "NOT_FOUND"],
      ["POST", "/lan/api/kitchen/status", waiter, {}, 404, "NOT_FOUND"],
      ["GET", "/lan/api/me", "f".repeat(64), undefined, 401, "UNPAIRED"],
      ["POST", "/lan/api/pair", "", { code: "000000" }, 400, "PAIRING_EXPIRED"],
      ["POST", "/lan/api/cashier/pair", "", {}, 400, "PAIRING_EXPIRED"],
      ["POST", "/lan/api/cashier", till.device_id, await box(), 200],
      ["POST", "/lan/api/cashier", "12345", await box(), 401, "UNPAIRED"],
      ["POST", "/lan/api/cashier", "", await box(), 401, "UNPAIRED"],
      ["GET", "/", "", undefined, 302],
    ];
    for (const [method, path, token, body, status, code] of routes) {
      const answer = await http(method, path, token, body);
      expect({ route: `${method} ${path}`, status: answer.status, code: answer.json.code }).toEqual(
        {
          route: `${method} ${path}`,
          status,
          code,
        },
      );
    }

    expect(main.driver.running()).toBe(true);
    // Named once each, however often the table is read again.
    const named = main.driver
      .log()
      .split("\n")
      .filter((line) => line.includes("cannot read"));
    expect(named).toEqual([
      "[dafrel] a paired device the shop network cannot read was skipped: row 3: its id is null",
      "[dafrel] a paired device the shop network cannot read was skipped: row 4: its id is 12345",
    ]);
    await main.call("auth.login", { user_id: main.ownerId, pin: OWNER_PIN });
    const { report } = await main.call("support.report", {});
    expect(report.link).toMatchObject({ role: "main", unreadable_devices: [3, 4] });
  }, 60_000);
});
