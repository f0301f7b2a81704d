/** Why goods leave stock as damaged, and the words the statements show for each reason. */

export const DAMAGE_REASONS = ["damaged", "expired", "other"] as const;
export type DamageReason = (typeof DAMAGE_REASONS)[number];

const DAMAGE_REASON_LABELS: Record<DamageReason, string> = {
  damaged: "تالف",
  expired: "منتهي الصلاحية",
  other: "مرتجع",
};

export function isDamageReason(value: unknown): value is DamageReason {
  return typeof value === "string" && (DAMAGE_REASONS as readonly string[]).includes(value);
}

/** The reason's label; an unknown reason reads as damaged goods. */
export function damageReasonLabel(reason: unknown): string {
  return isDamageReason(reason) ? DAMAGE_REASON_LABELS[reason] : DAMAGE_REASON_LABELS.damaged;
}
