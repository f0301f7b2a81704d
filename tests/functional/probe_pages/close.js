import { report } from "/report.js";
import { listen, shell } from "/host.js";

// Close requests: ?then=destroy closes on request (as the boot does after its shutdown),
// ?then=stay keeps the window open.
const then = new URLSearchParams(location.search).get("then") ?? "destroy";
await listen("window:close-requested", ({ source }) => {
  report("close-requested", { source, href: location.href });
  if (then === "destroy") void shell("window.destroy");
});
report("listening", then);
