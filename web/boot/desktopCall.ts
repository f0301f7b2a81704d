// The two call helpers every screen uses: operations of the backend, and its database actions.
import type { ActionAnswer, ActionName, ActionPayload } from "../backend/actions/actionTable";
import type {
  OperationAnswer,
  OperationName,
  OperationPayload,
} from "../backend/operations/operationTable";
import "./bridgeGlobals";
import { ApiError, CALL_FAILED_MESSAGE, DesktopError } from "./callErrors";
import { isDesktop } from "./environment";
import { webDbAction } from "./webApi";

const NO_BRIDGE_MESSAGE = "بيانات البرنامج لم تُفتح، فلا يمكن تنفيذ العملية";

/**
 * Runs one backend operation by any name, as the bridge takes it, and answers its data; a
 * failure throws DesktopError. Calls of operations that later builds add go through here.
 */
export async function callOperation(op: string, payload: unknown): Promise<unknown> {
  const bridge = typeof window === "undefined" ? undefined : window.dafrelDesktop;
  // Without the bridge the boot failed; say so in words rather than as a TypeError.
  if (!bridge) throw new DesktopError(NO_BRIDGE_MESSAGE, "NO_BRIDGE");
  const result = await bridge.invoke(op, payload);
  if (!result.ok)
    throw new DesktopError(result.message || CALL_FAILED_MESSAGE, result.code || "ERROR");
  return result.data;
}

/** Runs one operation of the table, typed from its handler; a failure throws DesktopError. */
export async function desktopCall<K extends OperationName>(
  op: K,
  payload: OperationPayload<K> = {} as OperationPayload<K>,
): Promise<OperationAnswer<K>> {
  return (await callOperation(op, payload)) as OperationAnswer<K>;
}

/**
 * Runs one database action by any name; every failure throws ApiError (status 400 on the
 * desktop). Actions that later builds add go through here.
 */
export async function callAction(action: string, payload: unknown, token = ""): Promise<unknown> {
  if (!isDesktop()) return webDbAction(action, payload, token);
  try {
    return await callOperation("db", { action, payload });
  } catch (error) {
    if (!(error instanceof Error)) throw new ApiError(CALL_FAILED_MESSAGE, 400);
    throw new ApiError(error.message, 400, (error as { code?: string }).code);
  }
}

/** Runs one database action of the table, typed from its handler. */
export async function dbCall<K extends ActionName>(
  action: K,
  payload: ActionPayload<K> = {} as ActionPayload<K>,
  token = "",
): Promise<ActionAnswer<K>> {
  return (await callAction(action, payload, token)) as ActionAnswer<K>;
}
