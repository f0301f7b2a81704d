// What a page ran in its long frames: the browser's CPU profile (CDP) read over the frames' times.
// The page's clock and the profile's are tied by a marker function that the page runs once the
// profile has started; its first sample is the moment it began.
const MARKER = "__frameProfileMarker";

/** Starts the profile; answers a function that stops it and answers `read(frames)` for it. */
export async function startFrameProfile(cdp, page) {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
  await cdp.send("Profiler.start");
  const markedAt = await page.evaluate(`(function ${MARKER}() {
    const at = performance.now();
    while (performance.now() - at < 30) {}
    return at;
  })()`);
  return async () => {
    const { profile } = await cdp.send("Profiler.stop");
    return (frames, together = frames) => readFrames(profile, markedAt, frames, together);
  };
}

const frameName = ({ functionName, url, lineNumber, columnNumber }) => {
  if (!url) return functionName || "(anonymous)";
  return `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}`;
};

/**
 * For each frame [start, duration] (page milliseconds), and for the frames `together`, the share of
 * the samples by the function that was running (self) and by each function on the stack
 * (inclusive), largest first.
 */
function readFrames(profile, markedAt, frames, together) {
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const parents = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parents.set(child, node.id);
  const stackOf = (id) => {
    const stack = [];
    for (let at = id; at !== undefined; at = parents.get(at)) stack.push(nodes.get(at).callFrame);
    return stack;
  };
  const times = [];
  let t = profile.startTime;
  for (const delta of profile.timeDeltas) times.push((t += delta));
  const marked = profile.samples.findIndex((id) => stackOf(id).some((frame) => frame.functionName === MARKER));
  if (marked < 0) return { frames: frames.map(() => null), all: null };
  const toPage = (micros) => (micros - times[marked]) / 1000 + markedAt;
  const within = (spans) => {
    const self = new Map();
    const inclusive = new Map();
    let count = 0;
    profile.samples.forEach((id, i) => {
      const at = toPage(times[i]);
      if (!spans.some(([start, duration]) => at >= start && at <= start + duration)) return;
      count++;
      const stack = stackOf(id);
      const top = frameName(stack[0]);
      self.set(top, (self.get(top) ?? 0) + 1);
      for (const name of new Set(stack.map(frameName))) inclusive.set(name, (inclusive.get(name) ?? 0) + 1);
    });
    const ranked = (map, n) =>
      [...map]
        .sort((a, b) => b[1] - a[1])
        .slice(0, n)
        .map(([name, samples]) => `${((samples / count) * 100).toFixed(0)}% ${name}`);
    return { samples: count, self: ranked(self, 25), inclusive: ranked(inclusive, 40) };
  };
  return { frames: frames.map((frame) => within([frame])), all: within(together) };
}
