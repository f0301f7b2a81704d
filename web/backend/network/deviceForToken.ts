import type { DbHandle } from "../../storage/dbHandle.types";
import { sha256Hex } from "./cryptoKeys";
import { markDeviceSeen, type TabletRow } from "./deviceStore";

const TOKEN_SHAPE = /^[0-9a-f]{64}$/;
const SEEN_EVERY_MS = 60_000;

export type TabletDevice = TabletRow;

/** The hash a tablet's bearer token is stored under; null for anything not shaped as a token. */
export async function tokenHash(token: unknown): Promise<string | null> {
  return typeof token === "string" && TOKEN_SHAPE.test(token) ? sha256Hex(token) : null;
}

/**
 * The tablet a request came from, noted as seen. Tablets poll every few seconds, so
 * `last_seen_at` is written at most once a minute; the answer carries the value found.
 */
export async function seenTablet(
  db: DbHandle,
  device: TabletRow,
  now: string,
): Promise<TabletDevice> {
  const seen = device.last_seen_at === null ? NaN : Date.parse(device.last_seen_at);
  if (!(Date.parse(now) - seen <= SEEN_EVERY_MS)) await markDeviceSeen(db, device.id, now);
  return { ...device, last_seen_at: device.last_seen_at ?? null };
}
