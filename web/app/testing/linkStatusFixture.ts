import type { LinkStatus } from "../../backend/link/linkStatus";

export const LINK_START = Date.UTC(2026, 2, 1, 9, 0, 0);

/** A linked till's status: online, nothing pending, unless the test says otherwise. */
export function linkStatus(fields: Partial<LinkStatus> = {}): LinkStatus {
  return {
    main_name: "بقالة الأمل",
    device_name: "كاشير الباب",
    device_no: 3,
    host: "192.168.1.20",
    port: 9000,
    online: true,
    revoked: false,
    problem: "",
    last_contact: LINK_START,
    away_ms: 0,
    pending: 0,
    rejected: 0,
    rejected_list: [],
    clock_warning: false,
    outcomes: [],
    resent: null,
    ...fields,
  };
}
