// Runs in the kitchen tablet's page before its own scripts (kitchen-tablet.mjs): it keeps the
// device's token, times every frame, notes when each round's card is first drawn (its line carries
// the round's note "r<n>"), and times each tap on «جاهز» until its card is gone and drawn gone.
// Times are epoch milliseconds, so the bench compares them with its own clock.
(() => {
  const bench = {
    frames: 0,
    /** [start, gap] of the frames longer than 50 ms. */
    slow: [],
    /** The first frame drawn with a card on it. */
    firstCards: 0,
    seen: {},
    taps: [],
  };
  window.__kitchenBench = bench;
  const epoch = (highRes) => performance.timeOrigin + highRes;
  let last = 0;
  const frame = (at) => {
    bench.frames += 1;
    if (last && at - last > 50) bench.slow.push([epoch(last), at - last]);
    last = at;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);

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
