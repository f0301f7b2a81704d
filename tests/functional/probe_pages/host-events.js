import { report } from "/report.js";
import { listen, shell } from "/host.js";

// Events the host sends from a worker thread (see the probe's --host-events).
let heard = false;
await listen("probe:host", ({ payload, source }) => {
  if (heard) return;
  heard = true;
  report("host-event", { text: payload.text, source });
  void shell("window.destroy");
});
