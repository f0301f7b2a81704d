// Long work a page does on its own (search texts for a long list) runs in short stretches, one a
// task, from the task after the next frame: the drawing comes first, and a key or a scroll
// meanwhile waits no longer than a stretch.

/** The longest a stretch holds the page. */
const STRETCH_MS = 4;
/** Items done between two looks at the clock. */
export const ITEMS_BETWEEN_CLOCK_CHECKS = 256;

/**
 * Runs `stretch` a stretch a task until it answers true; it works until `until`
 * (performance.now()). Answers the cancel, for an effect's clean-up.
 */
export function runInStretches(stretch: (until: number) => boolean): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const next = () => {
    if (!stretch(performance.now() + STRETCH_MS)) timer = setTimeout(next, 0);
  };
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(next, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
