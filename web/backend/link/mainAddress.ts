/** The main till's address as the owner types it: an IPv4 address with an optional port. */
import { DomainError } from "../../domain/errors";

export const DEFAULT_LAN_PORT = 8765;
const ADDRESS = /^\s*(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})(?::(\d{1,5}))?\s*$/;

export function parseMainAddress(text: string): { host: string; port: number } {
  const match = ADDRESS.exec(text);
  const groups = match ? match.slice(1, 5).map(Number) : [];
  const port = match?.[5] === undefined ? DEFAULT_LAN_PORT : Number(match[5]);
  if (!match || groups.some((group) => group > 255) || port < 1 || port > 65535) {
    throw new DomainError(
      "INVALID_ADDRESS",
      "اكتب العنوان كما يظهر على الجهاز الرئيسي، مثل 192.168.1.5",
    );
  }
  return { host: groups.join("."), port };
}
