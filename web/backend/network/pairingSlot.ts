// The one open pairing code of the main computer, held in memory only.
import type { DbHandle } from "../../storage/dbHandle.types";
import { bytesToHex, type RandomSource } from "./bytes";

export type DeviceRole = "waiter" | "kitchen" | "cashier";

export interface PairingSlot {
  /** Six decimal digits, leading zeros kept. */
  code: string;
  role: DeviceRole;
  /** Milliseconds since the epoch. */
  expires: number;
  /** Wrong codes tried so far, from every address. */
  attempts: number;
  /** Wrong codes tried so far by each address on the shop network. */
  wrongBy: Map<string, number>;
  /** The user who asked for the code; the pairing's audit row names them. */
  by: string;
}

/** A pairing request as the router hands it on. */
export interface PairingCall {
  db: DbHandle;
  slot: PairingSlot | null;
  body: unknown;
  /** Milliseconds since the epoch, and the same moment as ISO-8601 text. */
  nowMs: number;
  now: string;
  random: RandomSource;
  /** The caller's address on the shop network: wrong codes are counted by it. */
  from: string;
}

export const PAIRING_LIFETIME_MS = 600_000;
/** Wrong codes one address may try; then the code is closed to that address only. */
export const PAIRING_MAX_ATTEMPTS = 5;
/**
 * Wrong codes all addresses together may try: a guest cannot close the owner's code, and a
 * million codes stay out of reach of anyone holding many addresses.
 */
export const PAIRING_MAX_ATTEMPTS_IN_ALL = 50;

export function pairingRole(value: unknown): DeviceRole {
  return value === "kitchen" || value === "cashier" ? value : "waiter";
}

export function newPairingSlot(
  role: unknown,
  by: string,
  nowMs: number,
  random: RandomSource,
): PairingSlot {
  const [a, b, c, d] = random(4);
  const drawn = a * 0x1000000 + (b << 16) + (c << 8) + d;
  return {
    code: String(drawn % 1_000_000).padStart(6, "0"),
    role: pairingRole(role),
    expires: nowMs + PAIRING_LIFETIME_MS,
    attempts: 0,
    wrongBy: new Map(),
    by,
  };
}

/** False for no slot, one past its time, or one worn out by wrong codes from all addresses. */
export function slotOpen(slot: PairingSlot | null, nowMs: number): slot is PairingSlot {
  return slot !== null && nowMs <= slot.expires && slot.attempts < PAIRING_MAX_ATTEMPTS_IN_ALL;
}

/** Whether the address `from` may still try the open code. */
export function slotUsableFrom(
  slot: PairingSlot | null,
  nowMs: number,
  from: string,
): slot is PairingSlot {
  return slotOpen(slot, nowMs) && (slot.wrongBy.get(from) ?? 0) < PAIRING_MAX_ATTEMPTS;
}

export function countWrongTry(slot: PairingSlot, from: string): void {
  slot.attempts += 1;
  slot.wrongBy.set(from, (slot.wrongBy.get(from) ?? 0) + 1);
}

/** "D" or "C" and 12 upper-case hex digits from 6 random bytes. */
export function newDeviceId(prefix: "D" | "C", random: RandomSource): string {
  return prefix + bytesToHex(random(6)).toUpperCase();
}

/** A body field as text: missing or null is empty. */
export function fieldText(value: unknown): string {
  return value == null ? "" : String(value);
}
