/** A rejected sale of the till's outbox, as the status lists it. */
export interface RejectedSale {
  id: string;
  error: string;
  created_at: string;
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
}
