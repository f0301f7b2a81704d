// What a number field says when a barcode scanner types into it, or an absurd number is typed.
import { expect } from "vitest";
import { SCANNED_BARCODE, typeInto, typeKeysInto } from "./renderInDom";

const saidUnder = (input: HTMLInputElement) =>
  input.parentElement?.querySelector(".field-refusal")?.textContent ?? null;

/**
 * Types "2", then a barcode scanned after it one key at a time, then 1e308, then "2" again, and
 * answers what the field said under itself after each of the last three.
 */
export async function refusalsOf(input: HTMLInputElement): Promise<Array<string | null>> {
  await typeInto(input, "2");
  await typeKeysInto(input, SCANNED_BARCODE);
  const afterScan = saidUnder(input);
  await typeInto(input, "1e308");
  const afterHuge = saidUnder(input);
  await typeInto(input, "2");
  return [afterScan, afterHuge, saidUnder(input)];
}

/** Both refused as too large, and the field takes a good number again. */
export const TOO_LARGE_THEN_TAKEN = [expectTooLarge(), expectTooLarge(), null] as const;

function expectTooLarge() {
  return expect.stringMatching(/^أكبر من المسموح: [\d,.]+ على الأكثر/);
}
