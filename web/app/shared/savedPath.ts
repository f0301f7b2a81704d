// A saved file's path read left to right inside an Arabic sentence: without the isolate the page's
// direction turns "…/13-12-2026.pdf" into "pdf.13-12-2026/…".
const LEFT_TO_RIGHT_ISOLATE = "\u2066";
const POP_DIRECTIONAL_ISOLATE = "\u2069";

/** "حُفظ الكشف: " and the path, for one saved file. */
export function savedFileText(saying: string, path: string): string {
  return `${saying}: ${LEFT_TO_RIGHT_ISOLATE}${path}${POP_DIRECTIONAL_ISOLATE}`;
}
