// POST /lan/api/cashier: a linked till's boxed request. The till is its device id; only its
// secret opens the box, and a box that does not open is answered alike whatever the id. A box runs
// once: its nonce is its id and it carries the time it was sealed (seenBoxes). What the box asks
// for is answered inside a box as well, with the message's nonce, so a till can tell the answer
// belongs to its own request.
import { dayStartMinute } from "../../domain/dates";
import { DomainError, isDomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { nextOrderNo } from "../counters/counterStore";
import type { StoredShopSettings } from "../shop/readShopSettings";
import type { RandomSource } from "./bytes";
import { buildMirror, mirrorRevision } from "./buildMirror";
import { openBox, sealBox } from "./cryptoBox";
import { markDeviceSeen, storeTillReport, type TillDevice } from "./deviceStore";
import {
  TILL_REPLAYED,
  TILL_REVOKED,
  TILL_UNMARKED,
  TILL_UNPAIRED,
  SlicedAnswer,
  type LanAnswer,
} from "./lanErrors";
import type { Runner } from "../queues/serialQueue";
import { activeTillUser, remoteAction } from "./remoteAction";
import { requestOutcome } from "./requestOutcome";
import { replayPushedOps } from "./replayPushedOps";
import { missingSales, recordResend, tillBookedCount } from "./tillHoldings";
import { readShopId } from "../shop/shopId";
import { writeSetting } from "../shop/settingsStore";
import { BOX_WINDOW_MS, type SeenBoxes } from "./seenBoxes";

export const LINK_PROTOCOL = 1;
export const STALE_BOX = "وقت هذه الرسالة بعيد عن ساعة الجهاز الرئيسي، فلم تُنفَّذ";
const TILL_SEEN_EVERY_MS = 30_000;
const VERSION_LENGTH = 20;

export interface TillCall {
  db: DbHandle;
  /** The shop settings the router read with the till. */
  shop: StoredShopSettings;
  /** The till the request names by its device id, revoked or not; null when there is none. */
  till: TillDevice | null;
  body: unknown;
  nowMs: number;
  boxes: SeenBoxes;
  random: RandomSource;
  /** A failure that is not the main till's refusal, kept where the owner's support report sees it. */
  recordFault(op: string, error: unknown): void;
}

type Message = Record<string, unknown>;
type OpAnswer = { answer: Record<string, unknown>; changed: boolean };

async function shopId(db: DbHandle): Promise<string> {
  const stored = await readShopId(db);
  if (stored !== null) return stored;
  const made = globalThis.crypto.randomUUID();
  await writeSetting(db, "shop_id", made);
  return made;
}

async function ping(call: TillCall, till: TillDevice, message: Message) {
  const { db, nowMs } = call;
  const given = Number(message.queued);
  const queued = Number.isFinite(given) ? Math.max(0, Math.floor(given)) : 0;
  const version = String(message.version ?? "").slice(0, VERSION_LENGTH);
  if (queued !== till.queued || version !== (till.app_version ?? "")) {
    await storeTillReport(db, till.id, queued, version);
  }
  const name = call.shop.name;
  return {
    protocol: LINK_PROTOCOL,
    now: nowMs,
    name: typeof name === "string" && name !== "" ? name : "Dafrel",
    shop_id: await shopId(db),
    // What these data hold of the till's sales; a till that knows no better ignores it.
    held: await tillBookedCount(db, till.id),
  };
}

/**
 * Which of the till's acknowledged sales these data lack (restored from a copy older than them).
 * The till asks in parts; the last part tells the whole count, kept for the owner.
 */
async function held(call: TillCall, till: TillDevice, message: Message) {
  const missing = await missingSales(call.db, message.ids);
  const before = Number(message.before);
  const total = (Number.isSafeInteger(before) && before > 0 ? before : 0) + missing.length;
  if (message.last === true && total > 0) {
    await recordResend(call.db, till, total, new Date(call.nowMs).toISOString());
  }
  return { missing };
}

/** The pushed sales, each booked in its own main-queue job (`slice`). */
async function push(
  call: TillCall,
  till: TillDevice,
  message: Message,
  slice: Runner,
): Promise<OpAnswer> {
  const { db, nowMs } = call;
  const ops = Array.isArray(message.ops) ? message.ops : [];
  const now = new Date(nowMs).toISOString();
  const { results, fault } = await replayPushedOps(db, ops, till, now, slice);
  if (fault !== null) call.recordFault("lan.push", fault);
  if (till.queued > 0) await slice(() => storeTillReport(db, till.id, 0, till.app_version));
  return { answer: { results }, changed: results.length > 0 };
}

/**
 * The day an order number is asked for is this till's: the till asks at the moment of its sale,
 * and its time counts only as near this clock as a box may be (a sale just before the day starts
 * keeps its day). A time further off is a till's clock gone wrong, which must not number its
 * orders on another day beside this evening's.
 */
function orderNoTime(at: unknown, nowMs: number): string {
  const given = typeof at === "string" ? Date.parse(at) : Number.NaN;
  const near = Math.abs(given - nowMs) <= BOX_WINDOW_MS;
  return new Date(near ? given : nowMs).toISOString();
}

async function answerOp(call: TillCall, till: TillDevice, message: Message): Promise<OpAnswer> {
  const { db, nowMs } = call;
  const now = new Date(nowMs).toISOString();
  switch (message.op) {
    case "ping":
      return { answer: await ping(call, till, message), changed: false };
    case "pull": {
      const mirror = await buildMirror(db);
      const rev = await mirrorRevision(mirror);
      const answer = message.have === rev ? { same: true, rev } : { rev, mirror };
      return { answer, changed: false };
    }
    case "order_no": {
      const order_no = await nextOrderNo(
        db,
        orderNoTime(message.at, nowMs),
        dayStartMinute(call.shop),
      );
      return { answer: { order_no }, changed: false };
    }
    case "db": {
      const data = await remoteAction(db, till, message, now);
      const name = String(message.action ?? "");
      return { answer: { data }, changed: !/^(get|list|find)/.test(name) };
    }
    case "held":
      return { answer: await held(call, till, message), changed: false };
    case "outcome": {
      // Asked as the till's user, as its database actions are.
      const asker = {
        user_id: await activeTillUser(db, message.user_id),
        device_no: till.device_no,
        now,
      };
      return { answer: await requestOutcome(db, message, asker), changed: false };
    }
    default:
      throw new DomainError("UNKNOWN_OP", "عملية غير معروفة");
  }
}

export async function handleTillRequest(call: TillCall): Promise<LanAnswer | SlicedAnswer> {
  const { db, till, body, nowMs } = call;
  if (!till) return TILL_UNPAIRED;
  let message: Message;
  try {
    message = plainObject<Message>(
      await openBox(till.secret, String(plainObject<{ box?: unknown }>(body).box ?? "")),
    );
  } catch {
    return TILL_UNPAIRED;
  }
  // Only the till itself learns it was revoked: to anyone else a revoked id is an unknown one.
  if (till.revoked) return TILL_REVOKED;
  const freshness = call.boxes.check(till.id, message.nonce, message.sent_at, nowMs);
  if (freshness === "unmarked") return TILL_UNMARKED;
  if (freshness === "replayed") return TILL_REPLAYED;
  if (freshness === "stale") {
    // Sealed with the main till's clock, so the till can trust it and set its reckoning right.
    const answer = {
      error: { code: "STALE", message: STALE_BOX },
      now: nowMs,
      nonce: message.nonce,
    };
    return {
      status: 200,
      json: { box: await sealBox(till.secret, answer, call.random), changed: false },
    };
  }
  const seen = till.last_seen_at === null ? NaN : Date.parse(till.last_seen_at);
  if (!(nowMs - seen <= TILL_SEEN_EVERY_MS)) {
    await markDeviceSeen(db, till.id, new Date(nowMs).toISOString());
  }
  if (message.op === "push") {
    return new SlicedAnswer((slice) =>
      sealedReply(call, till, message, push(call, till, message, slice)),
    );
  }
  return sealedReply(call, till, message, answerOp(call, till, message));
}

async function sealedReply(
  call: TillCall,
  till: TillDevice,
  message: Message,
  answering: Promise<OpAnswer>,
): Promise<LanAnswer> {
  let reply: OpAnswer;
  try {
    reply = await answering;
  } catch (error) {
    if (!isDomainError(error)) throw error;
    reply = { answer: { error: { code: error.code, message: error.message } }, changed: false };
  }
  return {
    status: 200,
    json: {
      box: await sealBox(till.secret, { ...reply.answer, nonce: message.nonce }, call.random),
      changed: reply.changed,
    },
  };
}
