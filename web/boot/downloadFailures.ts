import type { BootHost } from "./bootHost";

/** The window event the screens hear when a file the page handed over could not be written. */
export const DOWNLOAD_FAILED_EVENT = "dafrel:download-failed";

/** The shell saves the page's downloads on its own; only its word of a failed write comes back. */
export async function forwardDownloadFailures(
  host: Pick<BootHost, "listen">,
  target: EventTarget = window,
): Promise<void> {
  await host.listen("download:failed", ({ payload }) => {
    const text = typeof payload === "string" && payload ? payload : "تعذّر حفظ الملف";
    target.dispatchEvent(new CustomEvent(DOWNLOAD_FAILED_EVENT, { detail: text }));
  });
}
