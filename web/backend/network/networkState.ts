import type { RandomSource } from "./bytes";
import type { PairingSlot } from "./pairingSlot";

/** What the shop network keeps per backend: the open pairing slot and its source of randomness. */
export interface NetworkState {
  slot: PairingSlot | null;
  readonly random: RandomSource;
}
