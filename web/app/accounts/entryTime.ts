// Ledger dates: the medium date and the short time of the device's time zone, Latin digits.
import { formatLocal } from "../../domain/localTime";

const valid = (iso: string) => !Number.isNaN(new Date(iso).getTime());

export function formatDate(iso: string): string {
  if (!valid(iso)) return "-";
  return formatLocal("ar-u-nu-latn", { dateStyle: "medium" }, iso);
}

export function formatTime(iso: string): string {
  if (!valid(iso)) return "";
  return formatLocal("ar-u-nu-latn", { timeStyle: "short" }, iso);
}
