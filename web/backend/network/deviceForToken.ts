import type { DbHandle } from "../../storage/dbHandle.types";
import { sha256Hex } from "./cryptoKeys";
import { deviceByTokenHash, markDeviceSeen } from "./deviceStore";

const TOKEN_SHAPE = /^[0-9a-f]{64}$/;
const SEEN_EVERY_MS = 60_000;

export type TabletDevice = NonNullable<Awaited<ReturnType<typeof deviceByTokenHash>>>;

/**
 * The unrevoked tablet a bearer token belongs to, or null. Tablets poll every few seconds, so
 * `last_seen_at` is written at most once a minute; the answer carries the value found.
 */
export async function deviceForToken(
  db: DbHandle,
  token: unknown,
  now: string,
): Promise<TabletDevice | null> {
  if (typeof token !== "string" || !TOKEN_SHAPE.test(token)) return null;
  const device = await deviceByTokenHash(db, await sha256Hex(token));
  if (!device) return null;
  const seen = device.last_seen_at === null ? NaN : Date.parse(device.last_seen_at);
  if (!(Date.parse(now) - seen <= SEEN_EVERY_MS)) await markDeviceSeen(db, device.id, now);
  return { ...device, last_seen_at: device.last_seen_at ?? null };
}
