// Ledger dates: the medium date and the short time of the device's time zone, Latin digits.

const valid = (iso: string) => !Number.isNaN(new Date(iso).getTime());

export function formatDate(iso: string): string {
  if (!valid(iso)) return "-";
  return new Intl.DateTimeFormat("ar-u-nu-latn", { dateStyle: "medium" }).format(new Date(iso));
}

export function formatTime(iso: string): string {
  if (!valid(iso)) return "";
  return new Intl.DateTimeFormat("ar-u-nu-latn", { timeStyle: "short" }).format(new Date(iso));
}
