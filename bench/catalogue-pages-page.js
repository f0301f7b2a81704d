// Runs in the real program's main window after page_driver.js (see catalogue-pages.mjs): signs in
// with the PIN, opens the products or the clients page from the menu, then has the harness type a
// search into its box with real keys and clear it, round after round. Says what it saw as
// "[probe] catalogue-opening", "[probe] catalogue-opened <json>", key steps
// "[probe] catalogue-step-<n> <json>" and at the end "[probe] catalogue-done <json>".
(() => {
  const { report, sleep, waitFor, find, click, keySteps, enterPin } = window.pageDriver;
  const run = globalThis.__DAFREL_CATALOGUE_RUN__;
  const PAGES = {
    products: { menu: "المنتجات", row: ".product-row", search: ".product-search input" },
    clients: { menu: "العملاء", row: ".party-row", search: "input.party-search" },
  };
  const page = PAGES[run.page];
  const steps = keySteps("catalogue-step-");

  // The last drawnWhen's split: when `probe` first held (the page's rows in the document), when
  // its frame began, when that frame's style and layout were done (page time).
  const lastDrawn = { held: 0, frame: 0, laidOut: 0 };

  /** When the frame after `probe` first holds is drawn (page time). */
  function drawnWhen(probe) {
    return new Promise((resolve) => {
      const check = () => {
        if (!probe()) return false;
        lastDrawn.held = performance.now();
        observer.disconnect();
        requestAnimationFrame(() => {
          lastDrawn.frame = performance.now();
          document.body.getBoundingClientRect();
          lastDrawn.laidOut = performance.now();
          setTimeout(() => resolve(performance.now()), 0);
        });
        return true;
      };
      const observer = new MutationObserver(check);
      if (!check()) observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    });
  }

  // Each key typed into the search box, from its press to the frame that shows its results: the
  // screen sets the list in the input event's own turn, so the frame after it holds the results.
  // Beside it, the page's own part: from the input event reaching the page to that frame, the
  // rest being the key's way through a loaded machine's X server and processes.
  const presses = [];
  const keyTimes = [];
  const pageTimes = [];
  // Each key's page part split: the screen's handler and drawing, the wait for the frame, the frame.
  const parts = [];
  let typing = null;
  let handledAt = 0;
  window.addEventListener("keydown", (event) => {
    if (event.target !== typing) return;
    if ((event.key.length === 1 && !event.ctrlKey) || event.key === "Backspace") presses.push(event.timeStamp);
  }, true);
  window.addEventListener("input", (event) => {
    if (event.target === typing) handledAt = performance.now();
  }, true);
  window.addEventListener("input", (event) => {
    if (event.target !== typing || presses.length === 0) return;
    const pressed = presses.shift();
    const handled = handledAt;
    const rendered = performance.now();
    requestAnimationFrame(() => {
      const frame = performance.now();
      // Reading a box's place runs the frame's style and layout now; what follows is the paint.
      document.body.getBoundingClientRect();
      const laidOut = performance.now();
      setTimeout(() => {
        keyTimes.push(performance.now() - pressed);
        pageTimes.push(performance.now() - handled);
        parts.push([rendered - handled, frame - rendered, laidOut - frame, performance.now() - laidOut]);
      }, 0);
    });
  });

  async function signIn() {
    await waitFor("the PIN pad", () => document.querySelector(".pin-pad"));
    await enterPin(run.pin);
    // A large shop's first load can take longer than one wait.
    for (let tries = 4; !document.querySelector(".pos .pos-tile") && tries > 0; tries -= 1) {
      await waitFor("the sales screen", () => document.querySelector(".pos .pos-tile")).catch(() => null);
    }
    await waitFor("the sales screen", () => document.querySelector(".pos .pos-tile"));
  }

  const rowsDrawn = () => document.querySelectorAll(page.row).length;

  async function typeRound(round) {
    const box = document.querySelector(page.search);
    typing = box;
    box.focus();
    keyTimes.length = 0;
    pageTimes.length = 0;
    presses.length = 0;
    // xdotool waits its --delay between a key's press and its release: presses come half of it apart.
    await steps.send(["type", "--delay", String(2 * run.keyMs), run.query]);
    await waitFor("every key's results", () => keyTimes.length >= run.query.length);
    const typed = keyTimes.splice(0);
    const typedPage = pageTimes.splice(0);
    const found = { value: box.value, rows: rowsDrawn(), text: (document.querySelector(page.row) || {}).textContent || "" };
    await sleep(500);
    await steps.send(["key", "ctrl+a", "BackSpace"]);
    await waitFor("the cleared list", () => keyTimes.length >= 1);
    const cleared = keyTimes.splice(0);
    const clearedPage = pageTimes.splice(0);
    const round_ = { round, typed, typedPage, cleared, clearedPage, found, rowsAfterClear: rowsDrawn(), parts: parts.splice(0) };
    report("catalogue-round", round_);
    return round_;
  }

  async function main() {
    let error = null;
    const rounds = [];
    let opened = null;
    try {
      await signIn();
      // The sign-in's own loads and the sales screen settle first, as a person reaches the menu.
      await sleep(3000);
      // What the machine lets a page have: from a moment at rest to its next frame drawn.
      const idleFrames = [];
      for (let i = 0; i < 10; i += 1) {
        const at = performance.now();
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        idleFrames.push(performance.now() - at);
        await sleep(100);
      }
      // The floor: a light page (the expenses) opened from the sales screen the same way.
      const light = performance.now();
      (await waitFor("the expenses button", () => find(".nav-list button", "المصاريف"))).click();
      const floor = (await drawnWhen(() => document.querySelector(".expenses-page"))) - light;
      (await waitFor("the sales button", () => find(".nav-list button", "البيع"))).click();
      await waitFor("the sales screen again", () => document.querySelector(".pos .pos-tile"));
      await sleep(2000);
      const button = await waitFor("the menu button", () => find(".nav-list button", page.menu));
      report("catalogue-opening", {});
      // A beat every 4 ms while the page opens: the gaps between beats are the page's long tasks.
      const beats = [];
      const beat = setInterval(() => beats.push(performance.now()), 4);
      const start = performance.now();
      button.click();
      const drawn = await drawnWhen(() => document.querySelector(page.row));
      clearInterval(beat);
      const gaps = beats.map((at, i) => at - (i > 0 ? beats[i - 1] : start)).filter((gap) => gap > 50);
      const longTasks = { count: gaps.length, longest: Math.max(0, ...gaps), sum: gaps.reduce((a, b) => a + b, 0) };
      const split = [lastDrawn.held - start, lastDrawn.frame - lastDrawn.held, lastDrawn.laidOut - lastDrawn.frame, drawn - lastDrawn.laidOut];
      opened = { ms: drawn - start, split, longTasks, floor, idleFrames, rows: rowsDrawn(), elements: document.getElementsByTagName("*").length };
      report("catalogue-opened", opened);
      await sleep(1000);
      for (let round = 1; round <= run.rounds; round += 1) {
        rounds.push(await typeRound(round));
        await sleep(500);
      }
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("catalogue-done", { opened, rounds, error });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void main());
  else void main();
})();
