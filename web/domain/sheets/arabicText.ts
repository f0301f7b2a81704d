import { foldForSearch } from "../searchFold";

const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]+/gu;

/**
 * The form names and headers are compared in: folded as every search folds (no marks, one alef,
 * ي for ى, ه for ة, plain digits, lower case), with single spaces between words.
 */
export function normalizeArabic(text: string): string {
  return foldForSearch(text).replace(NOT_LETTER_OR_DIGIT, " ").trim();
}
