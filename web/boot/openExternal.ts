// Links leave the program through the host, which opens them in the system browser; a browser
// build, or a host that refused, falls back to a new browsing context. The desktop shell opens no
// new windows, so a link the host refused goes nowhere there, and the caller hears so.
import { hasHostBridge, invoke } from "./host";

function openInNewContext(url: string): boolean {
  try {
    // Without an opener the page gets no handle back, so only a refusal is known.
    window.open(url, "_blank", "noopener,noreferrer");
    return true;
  } catch (error) {
    console.info("[dafrel] link not opened", error);
    return false;
  }
}

/** Never fails to its caller: answers false when the link is known to have gone nowhere. */
export async function openExternal(url: string): Promise<boolean> {
  if (hasHostBridge()) {
    try {
      await invoke("open_url", { url });
      return true;
    } catch (error) {
      console.info("[dafrel] the host did not open the link", error);
    }
    openInNewContext(url);
    return false;
  }
  return openInNewContext(url);
}
