/**
 * An amended invoice is replaced by a new revision whose id is the first version's id, "-" and
 * the revision number (INV-1001-K3Z, INV-1001-K3Z-2, INV-1001-K3Z-3 …).
 */

export interface NextRevision {
  /** Id of the first version of the chain. */
  root: string;
  /** 2 for the first amendment, then 3, 4 … */
  revision: number;
  id: string;
}

/** The revision that replaces an invoice, from its id and the amendment keys of its extra fields. */
export function nextRevision(invoiceId: string, extra: Record<string, unknown>): NextRevision {
  const root =
    typeof extra.amend_root === "string" && extra.amend_root !== "" ? extra.amend_root : invoiceId;
  const current =
    Number.isSafeInteger(extra.revision) && (extra.revision as number) >= 1
      ? (extra.revision as number)
      : 1;
  const revision = current + 1;
  return { root, revision, id: `${root}-${revision}` };
}
