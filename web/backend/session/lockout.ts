import { DomainError } from "../../domain/errors";
import { countedText, SECONDS_AFTER } from "../../domain/countedNoun";

const FREE_FAILURES = 4;
const FIRST_LOCK_MS = 30_000;
const LONGEST_LOCK_MS = 300_000;

interface LockRecord {
  count: number;
  until: number;
}

/** Lock time after the given failure number: none for the first four, then doubling to 5 min. */
export function lockMsAfter(failures: number): number {
  if (failures <= FREE_FAILURES) return 0;
  return Math.min(LONGEST_LOCK_MS, FIRST_LOCK_MS * 2 ** (failures - FREE_FAILURES - 1));
}

/** Failed sign-ins per user id, kept in memory for the life of the session. */
export class LoginLockout {
  private readonly records = new Map<string, LockRecord>();

  /** Throws LOCKED while the key's lock lasts; the refusal is not a failure. */
  check(key: string, nowMs: number): void {
    const record = this.records.get(key);
    if (!record || record.until <= nowMs) return;
    const seconds = Math.ceil((record.until - nowMs) / 1000);
    throw new DomainError(
      "LOCKED",
      `محاولات كثيرة. حاول بعد ${countedText(seconds, SECONDS_AFTER)}`,
    );
  }

  /** Counts a failure; from the fifth on, locks for the time of that failure number. */
  fail(key: string, nowMs: number): void {
    const record = this.records.get(key) ?? { count: 0, until: 0 };
    record.count += 1;
    const lockMs = lockMsAfter(record.count);
    if (lockMs > 0) record.until = nowMs + lockMs;
    this.records.set(key, record);
  }

  succeed(key: string): void {
    this.records.delete(key);
  }
}
