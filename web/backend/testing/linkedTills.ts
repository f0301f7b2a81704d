// Two real backends, each over its own host process and data folder: a main till whose shop
// network serves on a loopback port, and fresh devices that join it with a real pairing code.
import { createServer } from "node:net";
import { createLanBridge, type LanRequestEvent } from "../../boot/lanBridge";
import type { LanStatus } from "../../boot/bridgeGlobals";
import { startHostDriver } from "../../test/hostDriver";
import { insertStockedProduct, type StockedProduct } from "../../test/postingFixture";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { OpResult } from "../envelope";
import type { OperationPayload } from "../operations/operationTable";
import {
  OWNER_PIN,
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
  type TestBackendOptions,
} from "./backendHarness";

/**
 * Answers one shop-network request in place of the router (it may still run the router itself,
 * as a reply lost after the main till committed); null lets the request through.
 */
export type LanFault = (request: LanRequestEvent) => OpResult | null | Promise<OpResult | null>;

export interface ServingMain extends TestBackend {
  ownerId: string;
  /** The address a till types: loopback and the server's port. */
  address: string;
  port: number;
  /** Answers requests in place of the router while set (a fault on the main till). */
  fault: LanFault | null;
  /** A fresh pairing code for a till. */
  pairingCode(): Promise<string>;
  stopServing(): Promise<void>;
  startServing(): Promise<LanStatus>;
}

// A port of its own, so the server comes back at the same address after a stop.
function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

const lanEnv = (port: number) => ({ DAFREL_LAN_BIND: "127.0.0.1", DAFREL_LAN_PORT: String(port) });

export async function startServingMain(
  setup: Partial<OperationPayload<"auth.setup">> = {},
): Promise<ServingMain> {
  const driver = startHostDriver({ env: lanEnv(await freePort()) });
  const shop = await startSetUpBackend(setup, { driver });
  await shop.call("db", { action: "upsertShop", payload: { lan_enabled: true } });
  return serve(shop);
}

/** A serving main till with one stocked product and a cashier «رنا» with that PIN. */
export async function mainWithCashier(
  product: StockedProduct,
  cashierPin: string,
  setup: Partial<OperationPayload<"auth.setup">> = {},
): Promise<ServingMain & { cashierId: string }> {
  const main = await startServingMain(setup);
  await insertStockedProduct(mainRows(main), product);
  const cashier = await main.call("auth.addCashier", { name: "رنا", pin: cashierPin });
  return Object.assign(main, { cashierId: cashier.id });
}

/** The main till's database for fixture rows written straight in (`run` only). */
export function mainRows(main: ServingMain): DbHandle {
  return {
    run: (sql: string, params: unknown[] = []) => main.driver.invoke("db_run", { sql, params }),
  } as unknown as DbHandle;
}

/** The main till started again on its own data folder and port, as after a crash. */
export async function restartServingMain(main: ServingMain): Promise<ServingMain> {
  const driver = startHostDriver({ dataDir: main.driver.dataDir, env: lanEnv(main.port) });
  const shop = await startTestBackend({ driver });
  shop.clock.now = main.clock.now;
  return serve({ ...shop, ownerId: main.ownerId });
}

async function serve(shop: TestBackend & { ownerId: string }): Promise<ServingMain> {
  const { driver } = shop;
  const serving = { fault: null as LanFault | null };
  const bridge = createLanBridge(
    async (op, payload) =>
      (op === "lan.request" && (await serving.fault?.(payload as LanRequestEvent))) ||
      shop.invoke(op, payload),
    { tables() {}, kitchen() {}, ready() {}, sales() {} },
    {
      invoke: (cmd, args) => driver.invoke(cmd, args),
      listen: async (event, handler) =>
        driver.onEvent(event, (payload) => handler({ event, payload, source: "host" })),
    },
  );
  const status = await bridge.start();
  return Object.assign(serving, shop, {
    port: status.port,
    address: `127.0.0.1:${status.port}`,
    async pairingCode() {
      return (await shop.call("lan.pairStart", { role: "cashier" })).code;
    },
    stopServing: async () => {
      await bridge.stop();
    },
    startServing: () => bridge.start(),
  });
}

/** A fresh device joined to the main till as an extra till. */
export async function joinTill(
  main: ServingMain,
  name = "كاشير 2",
  options: TestBackendOptions = {},
): Promise<TestBackend> {
  const till = await startTestBackend(options);
  till.clock.now = main.clock.now;
  await till.call("link.join", { address: main.address, code: await main.pairingCode(), name });
  return till;
}

/** Signs a user of the main till in on a till (the users came with the main till's copy). */
export async function signInOnTill(till: TestBackend, userId: string, pin = OWNER_PIN) {
  return till.call("auth.login", { user_id: userId, pin });
}

/** A linked till started again on its own data folder, as after a crash, with its user signed in. */
export async function restartTill(
  till: TestBackend,
  userId: string,
  pin = OWNER_PIN,
): Promise<TestBackend> {
  const restarted = await startTestBackend({
    driver: startHostDriver({ dataDir: till.driver.dataDir }),
  });
  restarted.clock.now = till.clock.now;
  await signInOnTill(restarted, userId, pin);
  return restarted;
}

/**
 * The main till's computer replaced: a fresh data folder at the same address, the shop restored
 * there from a backup file through the first screen's restore, and its shop network served again.
 */
export async function restoredServingMain(
  main: ServingMain,
  backupFile: string,
): Promise<ServingMain> {
  const driver = startHostDriver({ env: lanEnv(main.port) });
  const shop = await startTestBackend({ driver });
  shop.clock.now = main.clock.now;
  shop.platform.pickFile = async () => backupFile;
  await shop.call("restoreFromFile", {});
  await shop.call("auth.login", { user_id: main.ownerId, pin: OWNER_PIN });
  return serve({ ...shop, ownerId: main.ownerId });
}
