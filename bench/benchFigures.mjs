// Timing helpers the JavaScript benchmarks share (in Node and in a page): samples, their median
// and p99, and one line each.

export function quantile(samples, q) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

/** Runs `work` warm-up times unmeasured, then `runs` times; answers the times in ms. */
export async function sampleTimes(runs, warmUp, work) {
  const times = [];
  for (let i = 0; i < warmUp + runs; i++) {
    const start = performance.now();
    await work(i);
    if (i >= warmUp) times.push(performance.now() - start);
  }
  return times;
}

export function figureLine(label, times, extra = "") {
  const ms = (n) => `${n.toFixed(1).padStart(8)} ms`;
  return `${label.padEnd(48)} median ${ms(quantile(times, 0.5))}  p99 ${ms(quantile(times, 0.99))}  (n=${times.length})${extra}`;
}
