// Runs in the kitchen tablet's page before its own scripts (kitchen-tablet.mjs): it keeps the
// browser's long frames, notes when each round's card is first drawn (its line carries
// the round's note "r<n>"), and times each tap on «جاهز» until its card is gone and drawn gone.
// Times are epoch milliseconds, so the bench compares them with its own clock.
(() => {
  const bench = {
    /** [start, duration, scripts, drawing] of the frames longer than 50 ms, as the browser reports them. */
    slow: [],
    /** The first frame drawn with a card on it. */
    firstCards: 0,
    seen: {},
    taps: [],
    /** The frames over 250 ms with what ran in them. */
    why: [],
  };
  window.__kitchenBench = bench;
  const epoch = (highRes) => performance.timeOrigin + highRes;
  // The browser's own long frames: a loop of animation frames would itself keep the page drawing.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      // Its scripts' share (till the drawing began) and the drawing's.
      const drawing = entry.renderStart ? entry.startTime + entry.duration - entry.renderStart : 0;
      bench.slow.push([epoch(entry.startTime), entry.duration, entry.duration - drawing, drawing]);
      if (entry.duration > 250) {
        // What ran in it: each script's entry point, its own time and the layout it forced.
        const scripts = entry.scripts.map((s) => ({
          invoker: s.invoker,
          at: s.sourceURL.split("/").pop() + ":" + s.sourceCharPosition,
          fn: s.sourceFunctionName,
          start: Math.round(s.startTime - entry.startTime),
          took: Math.round(s.duration),
          layout: Math.round(s.forcedStyleAndLayoutDuration),
        }));
        bench.why.push({
          at: epoch(entry.startTime),
          took: Math.round(entry.duration),
          render: entry.renderStart ? Math.round(entry.renderStart - entry.startTime) : -1,
          style: entry.styleAndLayoutStart ? Math.round(entry.styleAndLayoutStart - entry.startTime) : -1,
          scripts,
        });
      }
    }
  }).observe({ type: "long-animation-frame", buffered: true });

  const NOTE = /^r\d+$/;
  const noteOf = (card) => card.querySelector(".kds-item-note")?.textContent ?? "";
  const cardsIn = (node) => {
    if (!(node instanceof Element)) return [];
    if (node.classList.contains("kds-card")) return [node];
    return [...node.querySelectorAll(".kds-card")];
  };
  const afterPaint = (write) => requestAnimationFrame(() => setTimeout(() => write(Date.now())));

  new MutationObserver((records) => {
    const now = Date.now();
    for (const record of records) {
      for (const node of record.addedNodes) {
        for (const card of cardsIn(node)) {
          if (!bench.firstCards) {
            bench.firstCards = -1;
            afterPaint((at) => (bench.firstCards = at));
          }
          const note = noteOf(card);
          if (NOTE.test(note) && !(note in bench.seen)) bench.seen[note] = now;
        }
      }
      for (const node of record.removedNodes) {
        for (const card of cardsIn(node)) {
          const tap = bench.taps.find((t) => t.note === noteOf(card) && !t.gone);
          if (!tap) continue;
          tap.gone = now;
          afterPaint((at) => (tap.drawn = at));
        }
      }
    }
  }).observe(document, { childList: true, subtree: true });

  addEventListener(
    "pointerdown",
    (event) => {
      const card = event.target instanceof Element && event.target.closest(".kds-done") && event.target.closest(".kds-card");
      if (card) bench.taps.push({ note: noteOf(card), at: epoch(event.timeStamp), gone: 0, drawn: 0 });
    },
    true,
  );
})();
