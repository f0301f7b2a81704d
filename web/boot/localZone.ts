// The page's local time follows the host's zone data from the first answer of `app_info`.
import { readHostZone, useHostZone, zoneDisagreements } from "../domain/localTime";
import type { AppInfo } from "./platform.types";

/** Takes the host's zone for every local time of this page; says in the console where it differs. */
export function followHostZone(info: AppInfo): void {
  const zone = readHostZone(info.local_zone);
  if (!zone) {
    console.warn("[dafrel] the host did not tell its time zone: local times follow the web engine");
    return;
  }
  useHostZone(zone);
  for (const text of zoneDisagreements(zone)) console.warn(`[dafrel] ${text}`);
}
