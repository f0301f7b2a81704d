import { recentErrorEntry } from "../recentErrors";
import { readShopSettings } from "../shop/readShopSettings";
import { requireOwner } from "../session/guards";
import { defineOperations } from "../operations/operationEnv";
import { listLanDevices, revokeLanDevice } from "./deviceStore";
import { handleLanRequest, type LanRequest } from "./lanRouter";
import { SlicedAnswer } from "./lanErrors";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";
import { fieldText, newPairingSlot, slotOpen } from "./pairingSlot";
import { tillResends } from "./tillHoldings";
import { sellersAdded, syncRejects } from "./syncRejects";

export const lanOperations = defineOperations({
  // No sign-in: the device's token is the check, inside the router.
  async "lan.request"(payload: LanRequest, env) {
    const recordFault = (op: string, error: unknown) => {
      console.error(`[dafrel] ${op} failed`, error);
      // Not awaited: the till's answer does not wait for the support record.
      env.deviceConfig
        .recordError(recentErrorEntry(op, error, env.now()))
        .catch((writeError) => console.error("[dafrel] recording a failure failed", writeError));
    };
    const answer = await handleLanRequest(
      { db: env.db, network: env.network, nowMs: env.now(), recordFault },
      payload,
    );
    return answer instanceof SlicedAnswer
      ? new QueuedJob(runAtOnce, () => answer.run(env.queues.mainBackLane))
      : answer;
  },

  async "lan.config"(_payload: Record<string, never>, env) {
    const enabled = !env.isLinkedTill() && (await readShopSettings(env.db)).lan_enabled === true;
    return { enabled };
  },

  // A new code replaces the open one at once.
  async "lan.pairStart"(payload: { role?: unknown }, env) {
    const owner = requireOwner(env.session);
    const slot = newPairingSlot(payload.role, owner.id, env.now(), env.network.random);
    env.network.slot = slot;
    env.network.paired = null;
    return { code: slot.code, role: slot.role, expires_at: new Date(slot.expires).toISOString() };
  },

  // Whether the code on show can still pair (not past its time, not worn out by wrong codes from
  // all addresses, not replaced), and
  // the device that paired with it, if one did.
  async "lan.pairOpen"(payload: { code?: unknown }, env) {
    requireOwner(env.session);
    const { slot, paired } = env.network;
    const code = fieldText(payload.code);
    const open = slotOpen(slot, env.now()) && slot.code === code;
    return { open, paired: paired !== null && paired.code === code ? paired.device : null };
  },

  async "lan.devices"(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    return listLanDevices(env.db);
  },

  async "lan.revoke"(payload: { id?: unknown }, env) {
    const owner = requireOwner(env.session);
    return revokeLanDevice(
      env.db,
      fieldText(payload.id),
      owner.id,
      new Date(env.now()).toISOString(),
    );
  },

  async "lan.cashiers"(_payload: Record<string, never>, env) {
    requireOwner(env.session);
    const devices = (await listLanDevices(env.db)).filter((device) => device.role === "cashier");
    return {
      devices,
      rejected: await syncRejects(env.db, 20),
      resent: await tillResends(env.db),
      sellers_added: await sellersAdded(env.db),
    };
  },
});
