/** Finding the main till again when it moved on the shop's network. */
import { boxedRequest } from "./linkRequest";
import type { LinkConnection } from "./linkConnection";
import {
  DISCOVERY_AFTER_MS,
  DISCOVERY_EVERY_MS,
  LINK_PROTOCOL,
  PROBE_GROUP,
  PROBE_TIMEOUT_MS,
  type LinkClientDeps,
} from "./linkSettings";

export function createLinkDiscovery(deps: LinkClientDeps, link: LinkConnection) {
  let lastRescan = 0;

  // Probe the /24 of each local address for a till whose answer opens with this link's secret.
  // Probes leave the online state alone.
  async function rescan(): Promise<void> {
    if (!link.state) return;
    lastRescan = deps.now();
    const own = await deps.lanLocalIps().catch(() => [] as string[]);
    const candidates = rescanCandidates(own, link.state.host);
    const ping = {
      op: "ping",
      queued: 0,
      version: await deps.appVersion(),
      protocol: LINK_PROTOCOL,
    };
    for (let i = 0; i < candidates.length; i += PROBE_GROUP) {
      const group = candidates.slice(i, i + PROBE_GROUP);
      const peer = link.state;
      const answered = await Promise.all(
        group.map((host) =>
          boxedRequest(
            deps.lanFetch,
            { ...peer, host },
            ping,
            PROBE_TIMEOUT_MS,
            link.clock.mainNow(),
          ).then(
            () => true,
            () => false,
          ),
        ),
      );
      const found = group.find((_, k) => answered[k]);
      if (found && link.state) {
        link.state.host = found;
        await link.save();
        deps.changed();
        return;
      }
    }
  }

  /** Out of touch long enough, and not rescanned lately. */
  function due(): boolean {
    const now = deps.now();
    return (
      link.offlineSince !== 0 &&
      now - link.offlineSince >= DISCOVERY_AFTER_MS &&
      now - lastRescan >= DISCOVERY_EVERY_MS
    );
  }

  return { rescan, due };
}

/** x.y.z.1 to x.y.z.254 of each local IPv4 address, without own addresses, the stored host and repeats. */
export function rescanCandidates(own: string[], storedHost: string): string[] {
  const skip = new Set([...own, storedHost]);
  const candidates: string[] = [];
  for (const address of own) {
    const parts = address.split(".");
    if (parts.length !== 4) continue;
    const prefix = parts.slice(0, 3).join(".");
    for (let last = 1; last <= 254; last++) {
      const host = `${prefix}.${last}`;
      if (!skip.has(host)) {
        skip.add(host);
        candidates.push(host);
      }
    }
  }
  return candidates;
}
