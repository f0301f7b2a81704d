import { latinDigits } from "../../domain/numbers";
import type { ShopKind } from "../navigation/businessTypes";

/** Digits only, as typed: Arabic-Indic digits count, anything else is dropped. */
export function digitsOnly(text: string, max: number): string {
  return latinDigits(text)
    .replace(/[^0-9]/g, "")
    .slice(0, max);
}

/** What the form labels call the place: a restaurant or a shop. */
export function placeNoun(kind: ShopKind): string {
  return kind === "restaurant" ? "المطعم" : "المحل";
}

export function failureMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : "";
  return message.trim() ? message : fallback;
}

export const MIN_PIN = 4;
export const MAX_PIN = 6;
