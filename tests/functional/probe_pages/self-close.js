import { report } from "/report.js";
import { listen, shell } from "/host.js";

// window.close from the page is a close request like the close button: a listening page hears
// it and decides; ?listen=no lets the request destroy the window at once.
if (new URLSearchParams(location.search).get("listen") !== "no") {
  await listen("window:close-requested", ({ source }) => {
    report("close-requested", { source });
    void shell("window.destroy");
  });
}
report("closing", null);
await shell("window.close");
