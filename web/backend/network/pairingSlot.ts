// The one open pairing code of the main computer, held in memory only.
import { bytesToHex, type RandomSource } from "./bytes";

export type DeviceRole = "waiter" | "kitchen" | "cashier";

export interface PairingSlot {
  /** Six decimal digits, leading zeros kept. */
  code: string;
  role: DeviceRole;
  /** Milliseconds since the epoch. */
  expires: number;
  /** Wrong codes tried so far. */
  attempts: number;
  /** The user who asked for the code; the pairing's audit row names them. */
  by: string;
}

export const PAIRING_LIFETIME_MS = 600_000;
export const PAIRING_MAX_ATTEMPTS = 5;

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
    by,
  };
}

/** False for no slot, one past its time, or one worn out by wrong codes. */
export function slotUsable(slot: PairingSlot | null, nowMs: number): slot is PairingSlot {
  return slot !== null && nowMs <= slot.expires && slot.attempts < PAIRING_MAX_ATTEMPTS;
}

/** "D" or "C" and 12 upper-case hex digits from 6 random bytes. */
export function newDeviceId(prefix: "D" | "C", random: RandomSource): string {
  return prefix + bytesToHex(random(6)).toUpperCase();
}

/** A body field as text: missing or null is empty. */
export function fieldText(value: unknown): string {
  return value == null ? "" : String(value);
}
