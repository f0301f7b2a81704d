// The real program (the shell probe with the real pages) under its own Xvfb screen, in fresh
// folders, for tests that need the page engine; its "[probe] <name> <json>" lines are the reports.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { stdioDriverPath } from "./hostDriver";

export interface RunningProgram {
  readonly dataDir: string;
  /** The JSON of the first report of that name; rejects after the time-out or when the program ends. */
  report(name: string, timeoutMs?: number): Promise<unknown>;
  output(): string;
  /** DISPLAY and XAUTHORITY of the program's X screen, for xdotool and xclip. */
  displayEnv(): Promise<{ DISPLAY: string; XAUTHORITY: string }>;
  /** Ends the program with everything it started, and removes its folders unless they are kept for a later start. */
  stop(options?: { keepFolders?: boolean }): Promise<void>;
  /** The folders, to start the program again on the same data. */
  readonly root: string;
}

export const sourceDir = resolve(stdioDriverPath(), "..", "..");

export function startProgram(
  args: string[],
  env: Record<string, string> = {},
  earlierRoot?: string,
): RunningProgram {
  const root = earlierRoot ?? mkdtempSync(join(tmpdir(), "dafrel-program-"));
  const folders = ["home", "runtime", "data", "xdg-data", "xdg-cache", "xdg-config"];
  for (const folder of folders) mkdirSync(join(root, folder), { mode: 0o700, recursive: true });
  const inherited = Object.fromEntries(
    Object.entries(process.env).filter(([key]) => !key.startsWith("DAFREL_")),
  );
  const executable = join(dirname(stdioDriverPath()), "tests", "shell_probe_app");
  // The shell says which display xvfb-run chose before it becomes the program.
  const tellDisplay = 'echo "[display] $DISPLAY $XAUTHORITY"; exec "$@"';
  const child = spawn(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1366x900x24", "sh", "-c", tellDisplay, "sh", executable, ...args],
    {
      detached: true,
      stdio: ["ignore", "pipe", "pipe"],
      env: {
        ...inherited,
        HOME: join(root, "home"),
        XDG_RUNTIME_DIR: join(root, "runtime"),
        XDG_DATA_HOME: join(root, "xdg-data"),
        XDG_CACHE_HOME: join(root, "xdg-cache"),
        XDG_CONFIG_HOME: join(root, "xdg-config"),
        DAFREL_USER_DATA: join(root, "data"),
        NO_AT_BRIDGE: "1",
        DBUS_SESSION_BUS_ADDRESS: "disabled:",
        ...env,
      },
    },
  );
  let output = "";
  let ended = false;
  const waiters = new Set<() => void>();
  const changed = () => waiters.forEach((wake) => wake());
  child.stdout.on("data", (chunk) => ((output += chunk), changed()));
  child.stderr.on("data", (chunk) => ((output += chunk), changed()));
  const exited = new Promise<void>((done) =>
    child.on("exit", () => {
      ended = true;
      changed();
      done();
    }),
  );

  function findReport(name: string): unknown {
    const prefix = `[probe] ${name} `;
    const line = output.split("\n").find((text) => text.includes(prefix));
    return line === undefined
      ? undefined
      : JSON.parse(line.slice(line.indexOf(prefix) + prefix.length));
  }

  return {
    root,
    dataDir: join(root, "data"),
    report(name, timeoutMs = 60_000) {
      return new Promise((resolveReport, reject) => {
        const timer = setTimeout(
          () => finish(new Error(`no report ${name}:\n${output}`)),
          timeoutMs,
        );
        const check = () => {
          const found = findReport(name);
          if (found !== undefined) finish(null, found);
          else if (ended) finish(new Error(`the program ended before ${name}:\n${output}`));
        };
        function finish(error: Error | null, value?: unknown) {
          clearTimeout(timer);
          waiters.delete(check);
          if (error) reject(error);
          else resolveReport(value);
        }
        waiters.add(check);
        check();
      });
    },
    output: () => output,
    async displayEnv() {
      for (;;) {
        const found = /\[display\] (\S+) (\S+)/.exec(output);
        if (found) return { DISPLAY: found[1], XAUTHORITY: found[2] };
        if (ended) throw new Error(`the program ended:\n${output}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    async stop(options = {}) {
      if (!ended && child.pid !== undefined) {
        process.kill(-child.pid, "SIGTERM");
        const killer = setTimeout(() => child.pid && process.kill(-child.pid, "SIGKILL"), 5000);
        await exited;
        clearTimeout(killer);
      }
      if (!options.keepFolders) rmSync(root, { recursive: true, force: true });
    },
  };
}
