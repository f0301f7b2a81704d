/** How an invoice's state reads on screens. */

// The tones are the style sheet's status classes: a tone it does not style shows no colour.
export type StatusTone = "ok" | "warn" | "muted";

export interface StatusLabel {
  label: string;
  tone: StatusTone;
}

const VOID_STATUSES = new Set(["void", "cancelled", "canceled"]);

interface StatusFields {
  status?: unknown;
  amended_by?: unknown;
}

export function invoiceStatusLabel(invoice: StatusFields): StatusLabel {
  if (invoice.amended_by) return { label: "معدّلة", tone: "muted" };
  const status = String(invoice.status ?? "paid").toLowerCase();
  if (VOID_STATUSES.has(status)) return { label: "ملغاة", tone: "muted" };
  if (status === "returned") return { label: "مُرجَعة", tone: "muted" };
  if (status === "debt") return { label: "آجل", tone: "warn" };
  return { label: "مدفوعة", tone: "ok" };
}

export function isNotVoid(invoice: StatusFields): boolean {
  return !VOID_STATUSES.has(String(invoice.status ?? "").toLowerCase());
}
