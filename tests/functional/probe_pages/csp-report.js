import { report } from "/report.js";
import { shell } from "/host.js";

// Reports once the blocked inline script has been reported by the engine (or ran after all).
function done() {
  report("csp", { violations: window.cspViolations, inline_ran: window.inlineRan === true });
  void shell("window.destroy");
}
if (window.cspViolations.length > 0 || window.inlineRan) done();
else window.addEventListener("probe-csp", done, { once: true });
