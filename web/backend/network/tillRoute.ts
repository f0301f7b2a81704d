// POST /lan/api/cashier: a linked till's boxed request. The till is its device id; only its
// secret opens the box. What the box asks for is answered inside a box as well.
import { plainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { RandomSource } from "./bytes";
import { openBox, sealBox } from "./cryptoBox";
import { markDeviceSeen, tillDevice } from "./deviceStore";
import { TILL_REVOKED, TILL_UNPAIRED } from "./lanErrors";
import type { LanAnswer } from "./lanRouter";

const TILL_SEEN_EVERY_MS = 30_000;

/** Until the main till answers its tills' sales, pulls and actions, every boxed message gets this. */
export const TILL_LINK_NOT_IN_BUILD = {
  code: "NOT_AVAILABLE",
  message: "هذه الميزة غير متاحة في نسخة الجهاز بعد",
};

export async function handleTillRequest(
  db: DbHandle,
  token: unknown,
  body: unknown,
  now: string,
  random: RandomSource,
): Promise<LanAnswer> {
  const till = await tillDevice(db, typeof token === "string" ? token : "");
  if (!till) return TILL_UNPAIRED;
  if (till.revoked) return TILL_REVOKED;
  try {
    await openBox(till.secret, String(plainObject<{ box?: unknown }>(body).box ?? ""));
  } catch {
    return TILL_UNPAIRED;
  }
  const seen = till.last_seen_at === null ? NaN : Date.parse(till.last_seen_at);
  if (!(Date.parse(now) - seen <= TILL_SEEN_EVERY_MS)) await markDeviceSeen(db, till.id, now);
  return {
    status: 200,
    json: {
      box: await sealBox(till.secret, { error: TILL_LINK_NOT_IN_BUILD }, random),
      changed: false,
    },
  };
}
