// The two call helpers every screen uses: operations of the backend, and its database actions.
import type { ActionAnswer, ActionName, ActionPayload } from "../backend/actions/actionTable";
import type { OperationAnswer, OperationName, OperationPayload } from "../backend/operations/operationTable";
import "./bridgeGlobals";
import { ApiError, CALL_FAILED_MESSAGE, DesktopError } from "./callErrors";
import { isDesktop } from "./environment";
import { webDbAction } from "./webApi";

const NO_BRIDGE_MESSAGE = "بيانات البرنامج لم تُفتح، فلا يمكن تنفيذ العملية";

/** Runs one backend operation and answers its data; a failure throws DesktopError. */
export async function desktopCall<K extends OperationName>(
  op: K,
  payload: OperationPayload<K> = {} as OperationPayload<K>,
): Promise<OperationAnswer<K>> {
  const bridge = typeof window === "undefined" ? undefined : window.dafrelDesktop;
  // Without the bridge the boot failed; say so in words rather than as a TypeError.
  if (!bridge) throw new DesktopError(NO_BRIDGE_MESSAGE, "NO_BRIDGE");
  const result = await bridge.invoke(op, payload);
  if (!result.ok) throw new DesktopError(result.message || CALL_FAILED_MESSAGE, result.code || "ERROR");
  return result.data as OperationAnswer<K>;
}

/** Runs one database action; every failure throws ApiError (status 400 on the desktop). */
export async function dbCall<K extends ActionName>(
  action: K,
  payload: ActionPayload<K> = {} as ActionPayload<K>,
  token = "",
): Promise<ActionAnswer<K>> {
  if (!isDesktop()) return (await webDbAction(action, payload, token)) as ActionAnswer<K>;
  try {
    return (await desktopCall("db", { action, payload })) as ActionAnswer<K>;
  } catch (error) {
    if (!(error instanceof Error)) throw new ApiError(CALL_FAILED_MESSAGE, 400);
    throw new ApiError(error.message, 400, (error as { code?: string }).code);
  }
}
