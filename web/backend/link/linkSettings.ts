/** The link's timings, limits and shared shapes: the state kept on disk and what the client needs. */
import { isDomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { Runner } from "../queues/serialQueue";
import type { LanFetch } from "./linkRequest";
import { MainUnreachable } from "./linkRequest";
import type { AwaitedOutcome, SentAgain } from "./linkStatus";
import type { PairedTill } from "./pairWithMain";

export const LINK_PROTOCOL = 1;
export const LINK_PULL_MS = 60_000;
export const DISCOVERY_AFTER_MS = 30_000;
export const DISCOVERY_EVERY_MS = 120_000;
export const PROBE_GROUP = 24;
export const PROBE_TIMEOUT_MS = 500;
export const LINK_TICK_MS = 5_000;
/** A ping saves the state (its last contact) when the last save is older than this. */
export const SAVE_EVERY_MS = 60_000;
export const TIMEOUTS = {
  ping: 4_000,
  push: 10_000,
  pull: 20_000,
  remote: 8_000,
  read: 3_000,
  orderNo: 1_000,
  held: 10_000,
};
export const PROTOCOL_PROBLEM = "حدّث Dafrel على الجهازين إلى الإصدار نفسه";
export const SALE_TOO_LARGE = "الفاتورة أكبر من أن تُرسل إلى الجهاز الرئيسي. سجّلها هناك يدويًا";

/** The pairing's answer, with what the link learns and keeps after it. */
export interface LinkState extends Omit<PairedTill, "name"> {
  main_name: string;
  device_name: string;
  linked_at: number;
  last_contact: number;
  rev: string;
  revoked?: boolean;
  /** Changes whose answer was lost, kept across a restart until the user has seen the outcome. */
  outcomes?: AwaitedOutcome[];
  /**
   * The main till's count of this till's sales and this till's count of acknowledged ones when
   * they last agreed; both grow alike while nothing is lost.
   */
  held?: HeldMark;
  /** The last sales sent again because the main till no longer held them. */
  resent?: SentAgain;
}

export interface HeldMark {
  device_id: string;
  main: number;
  till: number;
}

export interface LinkClientDeps {
  lanFetch: LanFetch;
  lanLocalIps: () => Promise<string[]>;
  appVersion: () => Promise<string>;
  /** The current database handle (a forgotten link replaces it). */
  db: () => DbHandle;
  now: () => number;
  mainQueue: Runner;
  toMainQueue: Runner;
  load: () => Promise<LinkState | null>;
  save: (state: LinkState | null) => Promise<void>;
  changed: () => void;
}

/** Contact failures only change the status; anything else is a fault worth the console. */
export function logUnexpected(error: unknown): void {
  if (!(error instanceof MainUnreachable) && !isDomainError(error)) {
    console.error("[dafrel] link", error);
  }
}
