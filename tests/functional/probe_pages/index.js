// Picks the probe this window runs: the kitchen window always runs kitchen.js, the main window
// the one named by ?probe= (default: ready).
const screen = window.__DAFREL_SCREEN__ ?? "main";
const probe = screen === "kitchen" ? "kitchen" : new URLSearchParams(location.search).get("probe") ?? "ready";
import(`/${probe}.js`).catch((error) => console.log(`[probe] failed ${probe}: ${error}`));
