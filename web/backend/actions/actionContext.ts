import type { DbHandle } from "../../storage/dbHandle.types";

/** Who runs an action, when, and on whose behalf. */
export interface ActionContext {
  user_id: string;
  /** The action's time as ISO-8601 UTC text; the current time when absent. */
  now?: () => string;
  /** The action repeats a sale already made elsewhere. */
  replay?: boolean;
  /** The linked till (2 to 9) the main till acts for; absent or 0 for local work. */
  device_no?: number;
}

/** What each action case receives beside its payload. */
export interface ActionCall {
  db: DbHandle;
  /** The one time every date the action writes uses. */
  now: string;
  ctx: ActionContext;
}

// Handlers name their own payload type, which the joined table passes on to callers.
export type ActionHandler = (payload: any, call: ActionCall) => Promise<unknown>;

export function defineActions<T extends Record<string, ActionHandler>>(actions: T): T {
  return actions;
}
