// What the benchmarks read from /proc about the program they run: a process's CPU time, its
// children, the windows' web processes, and the host's threads and descriptors.
import { readdirSync, readFileSync } from "node:fs";

// /proc/PID/stat: the name, the parent, the CPU time in clock ticks and the start time.
export function processStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const close = text.lastIndexOf(")");
    const name = text.slice(text.indexOf("(") + 1, close);
    const fields = text.slice(close + 2).split(" ");
    return { pid, name, parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), start: Number(fields[19]) };
  } catch {
    return null;
  }
}

export function descendants(root) {
  const all = readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map((name) => processStat(Number(name)))
    .filter(Boolean);
  const found = [];
  let parents = new Set([root]);
  while (parents.size > 0) {
    const children = all.filter((stat) => parents.has(stat.parent));
    found.push(...children);
    parents = new Set(children.map((stat) => stat.pid));
  }
  return found;
}

/** The windows' web processes of the program started as `root`. */
export const webProcesses = (root) => descendants(root).filter((stat) => stat.name.startsWith("WebKitWebProces"));

// The windows' web processes in the order they started (the main window's first, the kitchen
// window's after it), the host process and the X server.
export function watchedProcesses(root) {
  const all = descendants(root);
  const pages = all.filter((stat) => stat.name.startsWith("WebKitWebProces")).sort((a, b) => a.start - b.start);
  const server = all.find((stat) => stat.name === "Xvfb");
  // The host process: the windows' host calls (the database among them) run there.
  const host = all.find((stat) => stat.name === "shell_probe_app");
  return { main: pages[0]?.pid, kitchen: pages.at(-1)?.pid, host: host?.pid, "X server": server?.pid };
}

const TICKS_PER_SECOND = 100;
export function cpuSeconds(processes) {
  return Object.fromEntries(
    Object.entries(processes).map(([role, pid]) => [role, (processStat(pid)?.ticks ?? NaN) / TICKS_PER_SECOND]),
  );
}

export function printCpu(label, processes, before, after, wallSeconds) {
  for (const role of Object.keys(processes)) {
    const used = after[role] - before[role];
    const share = ((100 * used) / wallSeconds).toFixed(1);
    console.log(`${label.padEnd(6)} ${role.padEnd(8)} ${used.toFixed(1).padStart(6)} CPU-s in ${wallSeconds.toFixed(0)} s (${share} % of a core)`);
  }
}

/** The host's threads and open descriptors, from /proc. */
export function hostUse(pid) {
  try {
    const threads = Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
    return { threads, descriptors: readdirSync(`/proc/${pid}/fd`).length };
  } catch {
    return { threads: NaN, descriptors: NaN };
  }
}
