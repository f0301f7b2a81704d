// Pairing in the real program: the owner's codes come through the bridge, the shop network's
// server runs on a loopback port, and a kitchen tablet and a till pair over HTTP, so the main
// computer's side runs in the page engine and the test's side in this process.
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import { freePort } from "../../test/freePort";
import { startProgram, sourceDir, type RunningProgram } from "../../test/programRun";
import { pairTestTill } from "../testing/testTill";
import { openBox, sealBox } from "./cryptoBox";

const running: RunningProgram[] = [];
afterEach(async () => {
  await Promise.all(running.splice(0).map((program) => program.stop()));
});

it("pairs a kitchen tablet and a till over HTTP, refuses the tablet once revoked, and serves again after a restart", async () => {
  const port = await freePort();
  const scripts = join(sourceDir, "tests", "functional", "init_scripts");
  const lanEnv = {
    DAFREL_LAN_BIND: "127.0.0.1",
    DAFREL_LAN_PORT: String(port),
    DAFREL_ALLOW_MULTI: "1",
  };
  const program = startProgram(
    [
      `--init-script=${join(scripts, "page_driver.js")}`,
      `--init-script=${join(scripts, "lan_pairing.js")}`,
    ],
    lanEnv,
  );
  running.push(program);
  const failed = program.report("lan-error").then((error) => {
    throw new Error(`the page failed: ${error}`);
  });
  const step = <T>(name: string) => Promise.race([program.report(name) as Promise<T>, failed]);

  const base = `http://127.0.0.1:${port}`;
  const http = async (method: string, path: string, token = "", body?: unknown) => {
    const response = await fetch(base + path, {
      method,
      headers: {
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
        ...(body === undefined ? {} : { "Content-Type": "application/json" }),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: response.status, json: (await response.json()) as Record<string, unknown> };
  };

  expect(await step("lan-started")).toEqual({
    config: { enabled: true },
    status: { running: true, port, addresses: ["127.0.0.1"] },
  });

  const kitchen = await step<{ code: string; role: string }>("lan-kitchen-code");
  expect(kitchen.role).toBe("kitchen");
  const paired = await http("POST", "/lan/api/pair", "", { code: kitchen.code, name: "مطبخ 1" });
  expect(paired).toMatchObject({
    status: 200,
    json: { device: { name: "مطبخ 1", role: "kitchen" } },
  });
  const token = String(paired.json.token);
  expect(await http("GET", "/lan/api/me", token)).toMatchObject({
    status: 200,
    json: { device: { name: "مطبخ 1", role: "kitchen" }, shop: { name: "مطعم الشام" } },
  });
  expect(await http("GET", "/lan/api/kitchen", token)).toEqual({ status: 200, json: [] });

  const till = await step<{ code: string }>("lan-till-code");
  const link = await pairTestTill(
    (body) => http("POST", "/lan/api/cashier/pair", "", body),
    till.code,
    "بار",
  );
  expect(link).toMatchObject({ device_no: 2, name: "بار" });
  // As a till seals a message: an id of its own and the time it is sent (the program's clock).
  const pingBox = (id: string) =>
    sealBox(link.secret, {
      op: "ping",
      queued: 0,
      version: "test",
      protocol: 1,
      nonce: id,
      sent_at: Date.now(),
    });
  const boxed = await http("POST", "/lan/api/cashier", link.device_id, {
    box: await pingBox("ping-1"),
  });
  expect(boxed.status).toBe(200);
  expect(await openBox(link.secret, String(boxed.json.box))).toMatchObject({
    protocol: 1,
    name: "مطعم الشام",
    shop_id: link.shop_id,
  });

  await step("lan-revoked");
  const unpaired = {
    status: 401,
    json: { code: "UNPAIRED", message: "هذا الجهاز غير مربوط بكمبيوتر الكاشير" },
  };
  expect(await http("GET", "/lan/api/me", token)).toEqual(unpaired);

  // Started again on the same data, the program starts the server by itself, as the shop has
  // the network switched on; the till is still known and the tablet still refused.
  await program.stop({ keepFolders: true });
  running.splice(running.indexOf(program), 1);
  const again = startProgram([], lanEnv, program.root);
  running.push(again);
  let answer: Awaited<ReturnType<typeof http>> | undefined;
  for (let tries = 0; answer === undefined && tries < 300; tries++) {
    answer = await http("GET", "/lan/api/me", token).catch(async () => {
      await new Promise((resolve) => setTimeout(resolve, 100));
      return undefined;
    });
  }
  expect(answer).toEqual(unpaired);
  const ping = await http("POST", "/lan/api/cashier", link.device_id, {
    box: await pingBox("ping-2"),
  });
  expect(ping.status).toBe(200);
}, 120_000);
