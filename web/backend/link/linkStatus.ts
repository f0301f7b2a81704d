/** A rejected sale of the till's outbox, as the status lists it. */
export interface RejectedSale {
  id: string;
  error: string;
  created_at: string;
}

/** A change sent to the main till whose answer was lost, and what the main till said of it since. */
export interface AwaitedOutcome {
  /** The request's id, by which the main till finds what became of it. */
  request_id: string;
  action: string;
  /** When it was sent (ms since the epoch). */
  at: number;
  /** The table paid or sent to, when there is one. */
  table_no?: number;
  /** The invoice amended. */
  invoice_id?: string;
  /** Absent until the main till has said: done, with the action's answer, or never done. */
  result?: { done: boolean; data?: unknown };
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
}
