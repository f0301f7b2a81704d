// Long operations tell the page how far they have come through one window event.
import type { ProgressReport } from "../backend/progress";

export const PROGRESS_EVENT = "dafrel:progress";

export function dispatchProgress(win: Window, report: ProgressReport): void {
  win.dispatchEvent(new CustomEvent(PROGRESS_EVENT, { detail: report }));
}
