// The kitchen window driven by real key presses: once two table tickets wait, it names, step by
// step, the xdotool commands the harness runs against this window ("[probe] kitchen-step-<n>
// {commands}"), each followed by Pause. A scanner's burst is sent again until its presses reached
// the page at most 80 ms apart (a busy machine spreads them), for up to a minute; then a hand
// press. Says
// "[probe] kitchen-done <json>" with what each step did.
(() => {
  if (window.__DAFREL_SCREEN__ !== "kitchen") return;
  const { report, sleep, waitFor, keySteps } = window.pageDriver;
  const BURST_GAP_MS = 80;
  const { send, gaps, sendUntil } = keySteps("kitchen-step-");

  const waiting = () => [...document.querySelectorAll(".kds-grid .kds-card")];
  const tablesWaiting = () => waiting().map((card) => card.querySelector(".kds-tag")?.textContent ?? "");
  const readyButtons = () => [...document.querySelectorAll(".kds-ready button")];
  // A mark goes through the main window and comes back as a new list; let it land.
  const settle = () => sleep(1500);

  const burst = () =>
    sendUntil(
      async () => {
        // One xdotool run for all eleven keys: a second run for Enter would start a process
        // between the digits and Enter, which a loaded machine stretches past a scan's gap.
        await send(["key", "--delay", "10", ..."1111111111".split(""), "Return"]);
        await settle();
        const arrived = gaps();
        return { waiting: tablesWaiting(), keys: arrived.length + 1, widest_gap_ms: Math.max(0, ...arrived.map(({ ms }) => ms)) };
      },
      (arrived) => arrived.every(({ ms }) => ms <= BURST_GAP_MS),
      async () => {
        // Presses spread wider than a scan are hand presses: put back what they marked.
        for (const button of readyButtons()) button.click();
        await waitFor("the tickets back", () => waiting().length === 2);
      },
    );

  async function run() {
    await waitFor("two waiting tickets", () => waiting().length === 2);
    const seen = { before: tablesWaiting() };
    seen.burst = await burst();
    if (!seen.burst.error) {
      await send(["key", "2"]);
      await waitFor("the hand press marked a ticket", () => waiting().length < 2).catch(() => null);
      seen.hand = { waiting: tablesWaiting(), ready: readyButtons().length };
    }
    report("kitchen-done", seen);
  }

  const start = () => run().catch((error) => report("kitchen-done", { error: String(error && error.message ? error.message : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
