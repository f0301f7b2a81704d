import { report } from "/report.js";
import { listen, shell } from "/host.js";

// A page that only says it runs, and closes when asked.
await listen("window:close-requested", () => shell("window.destroy"));
report("ready", window.__DAFREL_SCREEN__ ?? "main");
