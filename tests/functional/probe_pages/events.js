import { report, settle } from "/report.js";
import { emit, emitTo, listen, shell } from "/host.js";

// Main window's side of the events probe, run with the kitchen window open (kitchen.js).
const tricky = {
  text: "quote \" backslash \\ </script> \u2028 \u2029 عربي 🧾",
  nested: [1, 2.5, null, true, { a: "b" }],
};

let pinged = false;
await listen("probe:hello", ({ payload, source }) => {
  if (pinged) return;
  pinged = true;
  report("hello", { payload, source });
  void emit("probe:ping", tricky);
});
await listen("probe:kitchen-checks", async ({ payload, source }) => {
  const main = {
    screen: window.__DAFREL_SCREEN__ ?? null,
    set_fullscreen: await settle(shell("window.set_fullscreen", { fullscreen: true })),
    emit_to_host_only: await settle(emitTo("kitchen", "lan:request", {})),
    emit_to_missing_window: await settle(emitTo("nowhere", "probe:ping", {})),
  };
  report("events", { kitchen: payload, source, main });
  // The main window goes while the kitchen window stays: the program must still end.
  await shell("window.destroy");
});
