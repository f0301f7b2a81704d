// A saved file's path read left to right inside an Arabic sentence: without the isolate the page's
// direction turns "…/13-12-2026.pdf" into "pdf.13-12-2026/…".
import { leftToRight } from "../../domain/isolates";

/** "حُفظ الكشف: " and the path, for one saved file. */
export function savedFileText(saying: string, path: string): string {
  return `${saying}: ${leftToRight(path)}`;
}
