import type { QuickCheck } from "../../boot/platform.types";
import { errorText } from "../errorText";
import type { BackendPlatform } from "../platformNeeds";

/** How long the start's look at the live file may read; a larger file is left unjudged. */
export const LIVE_CHECK_LIMIT_MS = 90_000;

export const LIVE_FILE_DAMAGED_MESSAGE =
  "وجد الفحص عند التشغيل خللًا في ملف بيانات المحل، فقد تفشل المبيعات أو القوائم. استعد آخر نسخة احتياطية سليمة: الإعدادات ← هذا الجهاز ← استعادة نسخة.";

export type LiveCheckState = "pending" | "ok" | "damaged" | "unfinished" | "failed";

export interface LiveCheck {
  state: LiveCheckState;
  /** The Arabic words for a damaged file, else null. */
  words: string | null;
  /** SQLite's words, or why the check could not run. */
  detail: string | null;
  took_ms: number | null;
}

export interface LiveFileChecker {
  current(): LiveCheck;
  /** Starts a check of the file now open; the answer of an earlier one is dropped. */
  start(): Promise<LiveCheck>;
}

const PENDING: LiveCheck = { state: "pending", words: null, detail: null, took_ms: null };

function outcome(answer: QuickCheck, tookMs: number): LiveCheck {
  const damaged = answer.state === "damaged";
  return {
    state: answer.state,
    words: damaged ? LIVE_FILE_DAMAGED_MESSAGE : null,
    detail: answer.state === "ok" ? null : answer.message,
    took_ms: tookMs,
  };
}

/**
 * The start's check of the live file: on a connection of its own in the host, beside the sales
 * and never on their queue, stopped after a bound; a damaged file is told to `onDamaged`.
 */
export function createLiveFileChecker(parts: {
  platform: Pick<BackendPlatform, "quickCheck">;
  path: string;
  clock: () => number;
  onDamaged: (check: LiveCheck) => void;
}): LiveFileChecker {
  let current = PENDING;
  let round = 0;
  return {
    current: () => current,
    async start() {
      const mine = ++round;
      current = PENDING;
      const began = parts.clock();
      let next: LiveCheck;
      try {
        next = outcome(
          await parts.platform.quickCheck(parts.path, LIVE_CHECK_LIMIT_MS),
          parts.clock() - began,
        );
      } catch (error) {
        console.error("[dafrel] the start's check of the data file did not run", error);
        next = { state: "failed", words: null, detail: errorText(error), took_ms: null };
      }
      if (mine !== round) return next;
      current = next;
      if (next.state === "damaged") {
        console.error("[dafrel] the data file is damaged:", next.detail);
        parts.onDamaged(next);
      } else if (next.state === "unfinished") {
        console.warn("[dafrel] the start's check of the data file did not finish in time");
      }
      return next;
    },
  };
}
