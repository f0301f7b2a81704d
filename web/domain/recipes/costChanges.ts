/** Products whose cost a recipe change moved, and how the audit log tells of them. */

export interface CostChange {
  id: string;
  name: string;
  old_cost_minor: number;
  new_cost_minor: number;
}

const NAMED_IN_REASON = 6;

/** The detail of one `recipe_costs` audit row. */
export function costChangesAuditDetail(
  changes: readonly CostChange[],
  reason: string,
): Record<string, unknown> {
  const names = changes
    .slice(0, NAMED_IN_REASON)
    .map((change) => change.name)
    .join("، ");
  const more =
    changes.length > NAMED_IN_REASON ? ` و${changes.length - NAMED_IN_REASON} غيرها` : "";
  return {
    reason: `${reason}: ${names}${more}`,
    changes: changes.map(({ id, old_cost_minor, new_cost_minor }) => ({
      id,
      old_cost_minor,
      new_cost_minor,
    })),
  };
}
