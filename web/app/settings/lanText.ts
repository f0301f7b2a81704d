// What the shop-network panels write about the server: its address, the firewall, a code's time.
import type { LanStatus } from "../../boot/bridgeGlobals";
import { countedText, MINUTES_AFTER, SECONDS_AFTER } from "../../domain/countedNoun";

export const LAN_DEFAULT_PORT = 8765;

export const ROLE_LABELS = { waiter: "ويتر", kitchen: "مطبخ", cashier: "كاشير" } as const;

/** A host as a URL writes it: an IPv6 address goes in brackets, so its colons are not the port's. */
export function hostForUrl(address: string): string {
  return address.includes(":") ? `[${address}]` : address;
}

/** The host alone on the usual port, else host and port, as a linked till's address is typed. */
export function hostAndPort(host: string, port: number): string {
  return port === LAN_DEFAULT_PORT ? host : `${hostForUrl(host)}:${port}`;
}

/** The address tablets open, or null while the server is off or has no address. */
export function lanAddress(status: LanStatus | null): string | null {
  if (!status?.running || status.addresses.length === 0) return null;
  return `http://${hostForUrl(status.addresses[0]!)}:${status.port}/`;
}

/** Nothing prompts on this system, but a firewall that is on must let the server's port through. */
export function firewallNote(port: number | null): string {
  const which = port ? `منفذ TCP ${port}` : "منفذ TCP الذي يعمل عليه";
  return `إن كان جدار حماية يعمل على هذا الكمبيوتر، فاسمح فيه باتصالات الأجهزة على ${which}.`;
}

/** Time left until `expiresAt`, seconds rounded up, in words ("9 دقائق و59 ثانية"); never below 0. */
export function remainingText(expiresAt: string, nowMs: number): string {
  const seconds = Math.max(0, Math.ceil((Date.parse(expiresAt) - nowMs) / 1000));
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  if (minutes === 0) return countedText(rest, SECONDS_AFTER);
  const whole = countedText(minutes, MINUTES_AFTER);
  return rest === 0 ? whole : `${whole} و${countedText(rest, SECONDS_AFTER)}`;
}

/** A code is gone from the moment its time is up. */
export function codeExpired(expiresAt: string, nowMs: number): boolean {
  return nowMs >= Date.parse(expiresAt);
}
