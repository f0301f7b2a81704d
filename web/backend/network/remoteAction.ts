// A database action a linked till's user runs on the main till, as that user of the main till.
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { runAction } from "../actions/runAction";
import { CASHIER_ACTIONS, TILL_LOCAL_ACTIONS } from "../actions/roleSets";
import { changeRequestId } from "./changeRequestId";
import type { TillDevice } from "./deviceStore";
import { SAID_UNMADE_ROW, saidUnmade } from "./unmadeRequests";

export interface RemoteMessage {
  user_id?: unknown;
  action?: unknown;
  payload?: unknown;
}

const ACTIVE_USER = "SELECT 1 AS one FROM users WHERE id = ? AND active = 1";

const userGone = () =>
  new DomainError("USER_NOT_FOUND", "هذا المستخدم لم يعد موجودًا. سجّل الدخول من جديد");

const userIdOf = (userId: unknown) => (typeof userId === "string" ? userId : "");

/** The till's user, who must be an active user of the main till; answers their id. */
export async function activeTillUser(db: DbHandle, userId: unknown): Promise<string> {
  const id = userIdOf(userId);
  const active = await db.all(ACTIVE_USER, [id]);
  if (active.length === 0) throw userGone();
  return id;
}

/**
 * The checks before a till's action, in one statement: its user is an active user of the main
 * till, and the change (by its request id, when it carries one) was not said never made.
 */
async function checkTillAction(db: DbHandle, userId: string, requestId: string): Promise<void> {
  const [row] = await db.all<{ active: number; unmade: number }>(
    `SELECT EXISTS (${ACTIVE_USER}) AS active, (? != '' AND EXISTS (${SAID_UNMADE_ROW})) AS unmade`,
    [userId, requestId, requestId],
  );
  if (!row.active) throw userGone();
  if (row.unmade) throw saidUnmade();
}

export async function remoteAction(
  db: DbHandle,
  device: TillDevice,
  message: RemoteMessage,
  now: string,
): Promise<unknown> {
  const action = typeof message.action === "string" ? message.action : "";
  if (!CASHIER_ACTIONS.has(action) || TILL_LOCAL_ACTIONS.has(action)) {
    throw new DomainError("FORBIDDEN", "هذه العملية من الجهاز الرئيسي");
  }
  const userId = userIdOf(message.user_id);
  await checkTillAction(db, userId, changeRequestId(action, message.payload));
  return runAction(db, action, message.payload, {
    user_id: userId,
    device_no: device.device_no,
    now: () => now,
  });
}
