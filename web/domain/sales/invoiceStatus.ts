/** How an invoice's state reads on screens. */

export type StatusTone = "muted" | "warning" | "good";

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
  if (status === "debt") return { label: "آجل", tone: "warning" };
  return { label: "مدفوعة", tone: "good" };
}

export function isNotVoid(invoice: StatusFields): boolean {
  return !VOID_STATUSES.has(String(invoice.status ?? "").toLowerCase());
}
