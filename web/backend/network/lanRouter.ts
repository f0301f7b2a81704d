// The one door from the shop network into the data: who is asking, whether the shop network is
// on, and which domain function answers. The order of the checks is the order of precedence.
import { isDomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { listKitchenTickets, READY_MINUTES, setTicketStatus } from "../kitchen/kitchenBoard";
import { kitchenTicketChanges } from "../kitchen/kitchenChanges";
import { dayStartMinute } from "../../domain/dates";
import { readShopSettings, type StoredShopSettings } from "../shop/readShopSettings";
import { tableCount } from "../shop/shopSettings";
import { tableOrderChanges } from "../tables/tableChanges";
import { sendTableRound } from "../tables/sendTableRound";
import { listTables, waiterMenu } from "../tables/waiterMenu";
import { shopAndTablet, shopAndTill } from "./callerReads";
import { seenTablet, tokenHash, type TabletDevice } from "./deviceForToken";
import type { TabletRow, TillDevice } from "./deviceStore";
import {
  lanError,
  NOT_FOUND,
  TABLET_UNPAIRED,
  type LanAnswer,
  type SlicedAnswer,
} from "./lanErrors";
import type { NetworkState } from "./networkState";
import { fieldText, type PairingCall } from "./pairingSlot";
import { pairTablet } from "./pairTablet";
import { pairTill } from "./pairTill";
import { handleTillRequest } from "./tillRoute";

/** The request the host forwards; of `query` only the mark a polling device sends back matters. */
export interface LanRequest {
  id?: unknown;
  method?: unknown;
  path?: unknown;
  query?: unknown;
  token?: unknown;
  body?: unknown;
  /** The caller's address on the shop network, as the host saw it. */
  peer?: unknown;
}

export interface RouterEnv {
  db: DbHandle;
  network: NetworkState;
  /** Milliseconds since the epoch. */
  nowMs: number;
  /** Keeps a failure that is not a refusal but does not fail the request. */
  recordFault(op: string, error: unknown): void;
}

const TILL_PATHS = new Set(["/lan/api/cashier", "/lan/api/cashier/pair"]);
const PAIRING_ROUTES = new Set(["POST /lan/api/cashier/pair", "POST /lan/api/pair"]);

const ok = (json: unknown): LanAnswer => ({ status: 200, json });

/**
 * The mark a polling device sent back (`since`, empty on its first poll), or null when it sent
 * none and takes the whole list in its first form.
 */
function sentMark(query: unknown): string | null {
  return new URLSearchParams(fieldText(query)).get("since");
}

interface Caller {
  shop: StoredShopSettings;
  tablet: TabletRow | null;
  till: TillDevice | null;
}

/** The shop settings, with the device the route is asked by: a till, a tablet, or none yet when pairing. */
async function readCaller(db: DbHandle, route: string, token: unknown): Promise<Caller> {
  if (route === "POST /lan/api/cashier") {
    const { shop, till } = await shopAndTill(db, typeof token === "string" ? token : "");
    return { shop, tablet: null, till };
  }
  if (PAIRING_ROUTES.has(route))
    return { shop: await readShopSettings(db), tablet: null, till: null };
  const { shop, tablet } = await shopAndTablet(db, await tokenHash(token));
  return { shop, tablet, till: null };
}

function parseBody(text: unknown): { body: unknown } | null {
  const raw = text == null ? "" : String(text);
  if (raw === "") return { body: {} };
  try {
    const body: unknown = JSON.parse(raw);
    return { body: body === null ? {} : body };
  } catch {
    return null;
  }
}

export async function handleLanRequest(
  env: RouterEnv,
  request: LanRequest,
): Promise<LanAnswer | SlicedAnswer> {
  const method = (fieldText(request.method) || "GET").toUpperCase();
  const path = fieldText(request.path);
  const parsed = parseBody(request.body);
  if (!parsed) return lanError(400, "INVALID", "طلب غير مفهوم");
  const body = parsed.body;
  const { db, network, nowMs } = env;
  const now = new Date(nowMs).toISOString();
  const route = `${method} ${path}`;
  const caller = await readCaller(db, route, request.token);
  const shop = caller.shop;

  if (shop.lan_enabled !== true) {
    return TILL_PATHS.has(path)
      ? lanError(403, "LAN_OFF", "شبكة المحل متوقفة على الجهاز الرئيسي")
      : lanError(403, "LAN_OFF", "الأجهزة على شبكة المحل متوقفة من إعدادات الكاشير");
  }

  const pairing: PairingCall = {
    db,
    slot: network.slot,
    body,
    nowMs,
    now,
    random: network.random,
    from: fieldText(request.peer),
  };
  try {
    if (route === "POST /lan/api/cashier/pair") {
      const code = network.slot?.code ?? "";
      const { answer, device } = await pairTill(pairing);
      network.slot = null;
      network.paired = { code, device };
      return ok(answer);
    }
    if (route === "POST /lan/api/cashier") {
      return await handleTillRequest({
        db,
        shop,
        till: caller.till,
        body,
        nowMs,
        boxes: network.boxes,
        random: network.random,
        recordFault: env.recordFault,
      });
    }
    if (route === "POST /lan/api/pair") {
      const code = network.slot?.code ?? "";
      const answer = await pairTablet(pairing);
      network.slot = null;
      network.paired = { code, device: { id: answer.device.id, name: answer.device.name } };
      return ok(answer);
    }

    if (!caller.tablet) return TABLET_UNPAIRED;
    const device = await seenTablet(db, caller.tablet, now);
    if (route === "GET /lan/api/me") {
      const name = typeof shop.name === "string" && shop.name !== "" ? shop.name : "Dafrel";
      return ok({ device, shop: { name } });
    }
    const mark = sentMark(request.query);
    if (device.role === "waiter") {
      return await waiterRoute(db, shop, device, route, body, now, mark);
    }
    if (device.role === "kitchen") {
      if (shop.kitchen_screen !== true) {
        return lanError(403, "KITCHEN_OFF", "شاشة المطبخ متوقفة من إعدادات الكاشير");
      }
      return await kitchenRoute(db, dayStartMinute(shop), route, body, now, mark);
    }
    return NOT_FOUND;
  } catch (error) {
    if (isDomainError(error)) return lanError(400, error.code, error.message);
    throw error;
  }
}

// The routes take the shop settings the router read: one read of them per request.
async function waiterRoute(
  db: DbHandle,
  shop: StoredShopSettings,
  device: TabletDevice,
  route: string,
  body: unknown,
  now: string,
  mark: string | null,
): Promise<LanAnswer> {
  switch (route) {
    case "GET /lan/api/menu":
      // The till's clock beside the menu: a phone whose own clock is off still tells how long ago.
      return ok({ ...(await waiterMenu(db, shop)), now });
    case "GET /lan/api/tables":
      return ok(
        mark === null
          ? await listTables(db, shop)
          : await tableOrderChanges(db, tableCount(shop.table_count), mark),
      );
    case "POST /lan/api/table/send": {
      const round = plainObject<{
        table_no?: unknown;
        lines?: unknown;
        request_id?: unknown;
        table_order?: unknown;
      }>(body);
      return ok(
        await sendTableRound(
          db,
          {
            table_no: round.table_no,
            lines: round.lines,
            request_id: round.request_id,
            table_order: round.table_order,
            device_id: device.id,
            now,
          },
          shop,
        ),
      );
    }
    default:
      return NOT_FOUND;
  }
}

async function kitchenRoute(
  db: DbHandle,
  dayStart: number,
  route: string,
  body: unknown,
  now: string,
  mark: string | null,
): Promise<LanAnswer> {
  switch (route) {
    case "GET /lan/api/kitchen":
      return ok(
        mark === null
          ? await listKitchenTickets(db, now, READY_MINUTES, dayStart)
          : await kitchenTicketChanges(db, now, mark, dayStart),
      );
    case "POST /lan/api/kitchen/status": {
      const change = plainObject<{ key?: unknown; status?: unknown }>(body);
      const status = change.status === "new" ? "new" : "ready";
      return ok(await setTicketStatus(db, fieldText(change.key), status, now));
    }
    default:
      return NOT_FOUND;
  }
}
