import { report, settle } from "/report.js";
import { invoke, listen, shell } from "/host.js";

// The kitchen window opened from the main page: the automatic call on one monitor, then two
// manual calls sent together, then the automatic call while the window exists.
await listen("window:close-requested", () => shell("window.destroy"));
const automatic = await settle(invoke("open_kitchen", { auto: true }));
const together = await Promise.all([
  settle(invoke("open_kitchen", { auto: false })),
  settle(invoke("open_kitchen", { auto: false })),
]);
const again = await settle(invoke("open_kitchen", { auto: true }));
report("open-kitchen", { automatic, together, again });
