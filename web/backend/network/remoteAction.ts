// A database action a linked till's user runs on the main till, as that user of the main till.
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { runAction } from "../actions/runAction";
import { CASHIER_ACTIONS, TILL_LOCAL_ACTIONS } from "../actions/roleSets";
import { changeRequestId } from "./changeRequestId";
import type { TillDevice } from "./deviceStore";
import { saidUnmade, wasSaidUnmade } from "./unmadeRequests";

export interface RemoteMessage {
  user_id?: unknown;
  action?: unknown;
  payload?: unknown;
}

/** The till's user, who must be an active user of the main till; answers their id. */
export async function activeTillUser(db: DbHandle, userId: unknown): Promise<string> {
  const id = typeof userId === "string" ? userId : "";
  const active = await db.all("SELECT 1 AS one FROM users WHERE id = ? AND active = 1", [id]);
  if (active.length === 0) {
    throw new DomainError("USER_NOT_FOUND", "هذا المستخدم لم يعد موجودًا. سجّل الدخول من جديد");
  }
  return id;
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
  const userId = await activeTillUser(db, message.user_id);
  const requestId = changeRequestId(action, message.payload);
  if (requestId && (await wasSaidUnmade(db, requestId))) throw saidUnmade();
  return runAction(db, action, message.payload, {
    user_id: userId,
    device_no: device.device_no,
    now: () => now,
  });
}
