const MARKS = /[\u064b-\u065f\u0670\u0640]/g;
const ALEFS = /[أإآٱ]/g;
const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]+/gu;

/** The form texts are compared in: no marks, one alef, ي for ى, ه for ة, single spaces, lower case. */
export function normalizeArabic(text: string): string {
  return text
    .replace(MARKS, "")
    .replace(ALEFS, "ا")
    .replace(/ى/g, "ي")
    .replace(/ة/g, "ه")
    .replace(NOT_LETTER_OR_DIGIT, " ")
    .trim()
    .toLowerCase();
}
