import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { ActionContext } from "./actionContext";
import { ACTIONS } from "./actionTable";
import { plainObject } from "../../domain/json";

function notAvailable(): never {
  throw new DomainError("NOT_AVAILABLE", "هذه الميزة غير متاحة في نسخة الجهاز بعد");
}

/** Runs one database action; a name outside the table answers NOT_AVAILABLE. */
export async function runAction(
  db: DbHandle,
  action: string,
  payload: unknown,
  ctx: ActionContext,
): Promise<unknown> {
  const now = ctx.now ? ctx.now() : new Date().toISOString();
  const handler = ACTIONS.get(action);
  if (!handler) return notAvailable();
  return handler(plainObject(payload), { db, now, ctx });
}
