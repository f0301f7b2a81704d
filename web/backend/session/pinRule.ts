import { DomainError } from "../../domain/errors";
import { latinDigits } from "../../domain/numbers";

/** The PIN as typed, with Arabic-Indic digits read as the Latin digits they stand for. */
export function pinText(value: unknown): string {
  const text = typeof value === "string" ? value : value == null ? "" : String(value);
  return latinDigits(text);
}

export function isValidPin(pin: string): boolean {
  return /^[0-9]{4,6}$/.test(pin);
}

export function requireValidPin(value: unknown): string {
  const pin = pinText(value);
  if (!isValidPin(pin)) throw new DomainError("INVALID_PIN", "الرمز من 4 إلى 6 أرقام");
  return pin;
}
