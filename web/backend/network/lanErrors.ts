import type { Runner } from "../queues/serialQueue";

/** A shop-network API answer: the HTTP status and the JSON body. */
export interface LanAnswer {
  status: number;
  json: unknown;
}

/**
 * An answer whose work runs once the main queue is free again, in jobs it queues there through
 * `slice`; so a long batch never holds the main till's own work behind it.
 */
export class SlicedAnswer {
  constructor(readonly run: (slice: Runner) => Promise<LanAnswer>) {}
}

export function lanError(status: number, code: string, message: string): LanAnswer {
  return { status, json: { code, message } };
}

export const TILL_UNPAIRED = lanError(
  401,
  "UNPAIRED",
  "الجهاز الرئيسي لا يعرف هذا الجهاز. أعد ربطه برمز جديد",
);
export const TILL_REVOKED = lanError(401, "REVOKED", "أُلغي ربط هذا الجهاز من الجهاز الرئيسي");
export const TABLET_UNPAIRED = lanError(401, "UNPAIRED", "هذا الجهاز غير مربوط بكمبيوتر الكاشير");
export const NOT_FOUND = lanError(404, "NOT_FOUND", "غير موجود");
export const TILL_REPLAYED = lanError(
  409,
  "REPLAYED",
  "وصلت هذه الرسالة إلى الجهاز الرئيسي من قبل، فلم تُنفَّذ مرة ثانية",
);
/** A till of an older version seals no time and id into its boxes. */
export const TILL_UNMARKED = lanError(400, "VERSION", "حدّث Dafrel على الجهازين إلى الإصدار نفسه");
