import { report } from "/report.js";
import { listen, shell } from "/host.js";

// Tries to leave the application; the test watches the host refuse, then asks where the page is.
await listen("window:close-requested", () => {
  report("still-at", location.href);
  void shell("window.destroy");
});
report("leaving", null);
report("opened", window.open("/index.html?probe=ready") !== null);
report("opened-link", window.open("https://example.invalid/link") !== null);
location.href = "https://example.invalid/elsewhere";
