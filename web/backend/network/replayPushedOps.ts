// A linked till's pushed sales replayed into the main till's books, each its own transaction.
import { DEVICE_NUMBER_SPAN, deviceNoOf } from "../../domain/counters";
import { DomainError, isDomainError } from "../../domain/errors";
import { plainObject } from "../../domain/json";
import { cutToCodePoints } from "../../domain/text";
import { readNumber } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { runAction } from "../actions/runAction";
import { writeAudit } from "../audit/auditLog";
import { readClient, sameCustomer } from "../clients/clientStore";
import { runAtOnce, type Runner } from "../queues/serialQueue";
import type { TillDevice } from "./deviceStore";
import { FIRST_TILL_NO } from "./pairTill";
import { countTillBooked } from "./tillHoldings";

export interface PushResult {
  id: string;
  ok: boolean;
  code?: string;
  message?: string;
  /** The account a new customer the sale brought was booked to, so the till's copy follows. */
  client_id?: string;
}

export interface PushAnswer {
  results: PushResult[];
  /** The fault that stopped the batch; its sale and the rest stay unanswered and are sent again. */
  fault: unknown;
}

type Loose = Record<string, unknown>;

const UNKNOWN_OP = () => new DomainError("UNKNOWN_OP", "عملية غير معروفة");
/** A till's numbers start this far into its range. */
const FIRST_IN_RANGE = 1001;

/** Lines naming a product this till does not know are booked as free lines. */
async function withKnownProducts(db: DbHandle, payload: Loose): Promise<Loose> {
  const invoice = plainObject<Loose>(payload.invoice);
  const inPayload = Array.isArray(payload.items);
  const items: unknown[] = inPayload
    ? (payload.items as unknown[])
    : Array.isArray(invoice.items)
      ? (invoice.items as unknown[])
      : [];
  const ids = [
    ...new Set(
      items
        .map((item) => plainObject<Loose>(item).product_id)
        .filter((id): id is string => typeof id === "string" && id !== ""),
    ),
  ];
  if (ids.length === 0) return payload;
  const known = new Set(
    (
      await db.all<{ id: string }>(
        `SELECT id FROM products WHERE id IN (${ids.map(() => "?").join(", ")})`,
        ids,
      )
    ).map((row) => row.id),
  );
  const kept = items.map((item) => {
    const line = plainObject<Loose>(item);
    const id = line.product_id;
    return typeof id === "string" && id !== "" && !known.has(id)
      ? { ...line, product_id: null }
      : item;
  });
  return inPayload
    ? { ...payload, items: kept }
    : { ...payload, invoice: { ...invoice, items: kept } };
}

/** A cashier this main till does not know, as the till that sold with them keeps them. */
interface SellerFromTill {
  id: string;
  name: string;
  pin_salt: string;
  pin_hash: string;
  active: number;
  created_at: string;
}

const isText = (value: unknown): value is string => typeof value === "string" && value !== "";

/**
 * A sale is offline work: its cashier may have been deactivated since. A cashier this main till
 * does not know (added after the copy it was restored from) is made known from what the till
 * sent, never as an owner; without that the sale is refused.
 */
async function sellerToAdd(
  db: DbHandle,
  userId: string,
  sent: unknown,
): Promise<SellerFromTill | null> {
  const rows = await db.all("SELECT 1 AS one FROM users WHERE id = ?", [userId]);
  if (rows.length > 0) return null;
  const seller = plainObject<Loose>(sent);
  if (
    userId === "" ||
    !isText(seller.name) ||
    !isText(seller.pin_salt) ||
    !isText(seller.pin_hash)
  ) {
    throw new DomainError("USER_NOT_FOUND", "باعها مستخدم لا يعرفه الجهاز الرئيسي");
  }
  return {
    id: userId,
    name: cutToCodePoints(seller.name.trim(), 40) || userId,
    pin_salt: seller.pin_salt,
    pin_hash: seller.pin_hash,
    active: seller.active === 0 ? 0 : 1,
    created_at: isText(seller.created_at) ? seller.created_at : new Date(0).toISOString(),
  };
}

/** The cashier joins this till's users, with the audit row the tills panel tells the owner of. */
async function addSellerFromTill(
  db: DbHandle,
  seller: SellerFromTill,
  device: TillDevice,
  opId: string,
  now: string,
): Promise<void> {
  await db.run(
    "INSERT INTO users (id, name, role, pin_salt, pin_hash, active, created_at) VALUES (?, ?, 'cashier', ?, ?, ?, ?)",
    [seller.id, seller.name, seller.pin_salt, seller.pin_hash, seller.active, seller.created_at],
  );
  await writeAudit(db, "sync_user", "user", seller.id, seller.id, now, {
    name: seller.name,
    device_no: device.device_no,
    op_id: opId,
  });
}

/**
 * The number the till gave the sale, from its own range; a till linked again has a higher device
 * number, and its sales from before still carry the lower one.
 */
function checkTillNumber(payload: Loose, device: TillDevice): void {
  const number = readNumber(plainObject<Loose>(payload.invoice).number);
  const issuer = deviceNoOf(number);
  const inRange =
    Number.isSafeInteger(number) &&
    issuer >= FIRST_TILL_NO &&
    issuer <= device.device_no &&
    number >= issuer * DEVICE_NUMBER_SPAN + FIRST_IN_RANGE;
  if (!inRange) {
    throw new DomainError("NOT_TILL_NUMBER", "رقم الفاتورة ليس من أرقام هذا الجهاز");
  }
}

/**
 * The account the sale's new customer was booked to: its own id, or the customer this till already
 * keeps under that name and phone (one opened here while the till was apart).
 */
async function bookedClient(db: DbHandle, payload: Loose): Promise<string | undefined> {
  const client = plainObject<Loose>(payload.client);
  const sent = typeof client.id === "string" ? client.id : "";
  if (!sent) return undefined;
  if (await readClient(db, sent)) return sent;
  return sameCustomer(db, client);
}

/** Replays one sale; answers the account its new customer was booked to, when it brought one. */
export async function replayPushedOp(
  db: DbHandle,
  op: Loose,
  device: TillDevice,
  now: string,
): Promise<string | undefined> {
  if (op.action !== "completeSaleFast") throw UNKNOWN_OP();
  const userId = String(op.user_id ?? "");
  const seller = await sellerToAdd(db, userId, op.seller);
  checkTillNumber(plainObject<Loose>(op.payload), device);
  const payload = await withKnownProducts(db, plainObject<Loose>(op.payload));
  const at = typeof op.created_at === "string" ? op.created_at : undefined;
  // The sale and the count the till is told of go together: a count apart from the books would
  // send the till comparing for nothing.
  await db.transaction(async () => {
    if (seller) await addSellerFromTill(db, seller, device, String(op.id ?? ""), now);
    const answer = await runAction(db, "completeSaleFast", payload, {
      user_id: userId,
      replay: true,
      device_no: device.device_no,
      now: at ? () => at : undefined,
    });
    if (plainObject<Loose>(answer).duplicate !== true) await countTillBooked(db, device.id);
  });
  return bookedClient(db, payload);
}

function saleTotal(op: Loose): number | null {
  const total = plainObject<Loose>(plainObject<Loose>(op.payload).invoice).total;
  return typeof total === "number" && Number.isFinite(total) ? total : null;
}

type Replayed = { result: PushResult } | { fault: unknown };

async function replayOne(
  db: DbHandle,
  raw: unknown,
  device: TillDevice,
  now: string,
): Promise<Replayed> {
  const op = plainObject<Loose>(raw);
  const id = String(op.id ?? "");
  try {
    const client = await replayPushedOp(db, op, device, now);
    return {
      result: client === undefined ? { id, ok: true } : { id, ok: true, client_id: client },
    };
  } catch (error) {
    if (!isDomainError(error)) return { fault: error };
    await writeAudit(db, "sync_reject", "lan_device", device.id, String(op.user_id ?? ""), now, {
      op_id: id,
      code: error.code,
      message: error.message,
      device_no: device.device_no,
      total: saleTotal(op),
      at: op.created_at ?? null,
    });
    return { result: { id, ok: false, code: error.code, message: error.message } };
  }
}

/**
 * Only the main till's own refusal rejects a sale (with its audit row); any other failure ends
 * the batch there, so the till keeps that sale and the rest pending and sends them again. Each
 * sale runs through `slice`: on the main queue, one job a sale, so the till's own work waiting
 * there goes in between rather than behind the whole batch.
 */
export async function replayPushedOps(
  db: DbHandle,
  ops: unknown[],
  device: TillDevice,
  now: string,
  slice: Runner = runAtOnce,
): Promise<PushAnswer> {
  const results: PushResult[] = [];
  for (const raw of ops) {
    const replayed = await slice(() => replayOne(db, raw, device, now));
    if ("fault" in replayed) return { results, fault: replayed.fault };
    results.push(replayed.result);
  }
  return { results, fault: null };
}
