import type { HeldNow } from "../network/requestOutcome";

/** A rejected sale of the till's outbox, as the status lists it. */
export interface RejectedSale {
  id: string;
  error: string;
  created_at: string;
}

/** What the main till said of a change whose answer was lost. */
export interface OutcomeResult {
  /** Carried out; `data` is the action's answer. */
  done: boolean;
  data?: unknown;
  /** Never carried out: what the main till holds now of the table or invoice it was about. */
  held?: HeldNow;
  /** The main till cannot tell (too old to know the question, or it refused it). */
  cannot_tell?: true;
}

/**
 * A change sent to the main till whose answer was lost (or, after a restart, whose answer never
 * came), and what the main till said of it since.
 */
export interface AwaitedOutcome {
  /** The request's id, by which the main till finds what became of it. */
  request_id: string;
  action: string;
  /** When it was sent (ms since the epoch). */
  at: number;
  /** The user who sent it; the question is asked as them. */
  user_id?: string;
  /** The table paid or sent to, when there is one. */
  table_no?: number;
  /** The table order paid. */
  table_order_id?: string;
  /** The invoice amended. */
  invoice_id?: string;
  /** Absent until the main till has said. */
  result?: OutcomeResult;
}

/** What `link.status` answers on a linked till, in this order. */
export interface LinkStatus {
  main_name: string;
  device_name: string;
  device_no: number;
  host: string;
  port: number;
  online: boolean;
  revoked: boolean;
  /** Empty when there is none. */
  problem: string;
  /** Milliseconds since the epoch; 0 before the first contact. */
  last_contact: number;
  away_ms: number;
  pending: number;
  rejected: number;
  /** The last 20, newest first. */
  rejected_list: RejectedSale[];
  clock_warning: boolean;
  /** Changes whose answer was lost: waiting for the main till's word, or with it. */
  outcomes: AwaitedOutcome[];
  /** The last time the main till was found lacking sales it had acknowledged, or null. */
  resent: SentAgain | null;
}

/** Acknowledged sales the main till no longer held (it went back to a copy), sent again. */
export interface SentAgain {
  count: number;
  /** When they were found missing (ms since the epoch). */
  at: number;
}
