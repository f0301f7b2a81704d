// Links leave the program through the host, which opens them in the system browser; a browser
// build, or a host that refused, falls back to a new browsing context. The desktop shell opens no
// new windows, so a link the host refused goes nowhere there.
import { hasHostBridge, invoke } from "./host";

function openInNewContext(url: string): void {
  try {
    window.open(url, "_blank", "noopener,noreferrer");
  } catch (error) {
    console.info("[dafrel] link not opened", error);
  }
}

/** Never fails to its caller: a link that cannot open is only noted in the console. */
export async function openExternal(url: string): Promise<void> {
  if (hasHostBridge()) {
    try {
      await invoke("open_url", { url });
      return;
    } catch (error) {
      console.info("[dafrel] the host did not open the link", error);
    }
  }
  openInNewContext(url);
}
