import type { RandomSource } from "./bytes";
import type { PairingSlot } from "./pairingSlot";
import type { SeenBoxes } from "./seenBoxes";

/** The device that the last code made by `lan.pairStart` paired, named by that code. */
export interface PairedWithCode {
  code: string;
  device: { id: string; name: string };
}

/**
 * What the shop network keeps per backend: the open pairing slot, what the code on show paired
 * (so the screen tells its own pairing from any other), the linked tills' boxes seen lately and
 * the source of randomness.
 */
export interface NetworkState {
  slot: PairingSlot | null;
  paired: PairedWithCode | null;
  readonly boxes: SeenBoxes;
  readonly random: RandomSource;
}
