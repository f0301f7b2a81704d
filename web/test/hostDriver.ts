// The real host commands for backend tests: the stdio driver of the host build as a child process,
// with the page's call semantics (resolves with the value, rejects with the host's plain text).
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { afterAll } from "vitest";

type Reply = { id: unknown; ok: true; value: unknown } | { id: unknown; ok: false; error: string };
type HostEventLine = { event: string; target: string; payload: unknown };

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

export interface HostDriver {
  /** The data folder the host reports through `app_info` (a fresh temporary folder). */
  readonly dataDir: string;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>, window?: string): Promise<T>;
  /** Sends a signal to the host process and waits until it has ended. */
  kill(signal?: NodeJS.Signals): Promise<void>;
  /** Sends a signal to the host process and returns at once. */
  signal(signal: NodeJS.Signals): void;
  /** Settles when the host process has ended. */
  readonly exited: Promise<void>;
  /** False once the host process has been seen to end. */
  running(): boolean;
  /** The last 4000 characters the host wrote to its log (standard error). */
  log(): string;
  /** Hears the host's events (the output lines with "event"); the answer stops listening. */
  onEvent(event: string, handler: (payload: unknown) => void): () => void;
  close(): Promise<void>;
}

export interface HostDriverOptions {
  /** Extra environment of the host process; inherited DAFREL_* variables are never passed on. */
  env?: Record<string, string>;
  /** An existing data folder, as a later start of the program finds it; the test removes it. */
  dataDir?: string;
}

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), "..");

export function stdioDriverPath(): string {
  return resolve(webDir, process.env.DAFREL_BUILD_DIR ?? "../build", "dafrel-stdio");
}

/** A library the host build makes for tests to preload (`file` under its tests folder). */
export function hostTestLibraryPath(file: string, what: string): string {
  const path = join(dirname(stdioDriverPath()), "tests", file);
  if (!existsSync(path))
    throw new Error(`The ${what} library is missing at ${path}; build the host first.`);
  return path;
}

function hostEnvironment(dataDir: string, extra: Record<string, string>): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (!key.startsWith("DAFREL_")) env[key] = value;
  }
  return { ...env, DAFREL_USER_DATA: dataDir, ...extra };
}

/** Starts one host process with its own temporary data folder. */
export function startHostDriver(options: HostDriverOptions = {}): HostDriver {
  const binary = stdioDriverPath();
  if (!existsSync(binary)) {
    throw new Error(
      `The host's stdio driver is missing at ${binary}. Build the host first ` +
        `(cmake --build <build dir>) and point DAFREL_BUILD_DIR at that build folder.`,
    );
  }

  const ownsDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "dafrel-test-"));
  const child: ChildProcessWithoutNullStreams = spawn(binary, [], {
    env: hostEnvironment(dataDir, options.env ?? {}),
    stdio: ["pipe", "pipe", "pipe"],
  });

  const pending = new Map<number, Pending>();
  const eventHandlers = new Map<string, Set<(payload: unknown) => void>>();
  let nextId = 1;
  let stderr = "";
  let failure: Error | undefined;

  const failAll = (error: Error) => {
    failure ??= error;
    for (const entry of pending.values()) entry.reject(failure);
    pending.clear();
  };

  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk: string) => {
    stderr = (stderr + chunk).slice(-4000);
  });
  child.on("error", (error) => failAll(new Error(`dafrel-stdio failed to run: ${error.message}`)));
  child.stdin.on("error", (error) =>
    failAll(new Error(`dafrel-stdio stopped reading: ${error.message}`)),
  );
  const exited = new Promise<void>((done) => {
    child.on("close", (code, signal) => {
      failAll(new Error(`dafrel-stdio exited (${signal ?? code})${stderr ? `: ${stderr}` : ""}`));
      done();
    });
  });

  createInterface({ input: child.stdout }).on("line", (line) => {
    let reply: Reply | HostEventLine;
    try {
      reply = JSON.parse(line) as Reply | HostEventLine;
    } catch {
      failAll(new Error(`dafrel-stdio wrote a line that is not JSON: ${line}`));
      return;
    }
    if ("event" in reply) {
      for (const handler of eventHandlers.get(reply.event) ?? []) handler(reply.payload);
      return;
    }
    const entry = typeof reply.id === "number" ? pending.get(reply.id) : undefined;
    if (!entry) {
      failAll(new Error(`dafrel-stdio answered an unknown request: ${line}`));
      return;
    }
    pending.delete(reply.id as number);
    if (reply.ok) entry.resolve(reply.value);
    else entry.reject(reply.error);
  });

  const running = () => child.exitCode === null && child.signalCode === null;
  return {
    dataDir,
    exited,
    running,
    log: () => stderr,
    onEvent(event, handler) {
      let handlers = eventHandlers.get(event);
      if (!handlers) eventHandlers.set(event, (handlers = new Set()));
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    signal(signal) {
      if (running()) child.kill(signal);
    },
    async kill(signal = "SIGKILL") {
      if (running()) child.kill(signal);
      await exited;
    },
    invoke<T>(cmd: string, args: Record<string, unknown> = {}, window = "main"): Promise<T> {
      if (failure) return Promise.reject(failure);
      const id = nextId++;
      return new Promise<T>((resolvePromise, reject) => {
        pending.set(id, { resolve: resolvePromise as (value: unknown) => void, reject });
        child.stdin.write(JSON.stringify({ cmd, args, window, id }) + "\n");
      });
    },
    async close() {
      if (running()) {
        child.stdin.end();
        const killer = setTimeout(() => child.kill("SIGKILL"), 5000);
        await exited;
        clearTimeout(killer);
      }
      if (ownsDataDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** One host process for the calling test file, closed after its last test. */
export function useHostDriver(options: HostDriverOptions = {}): HostDriver {
  const driver = startHostDriver(options);
  afterAll(() => driver.close());
  return driver;
}

/** Runs one statement on the database through a connection of its own, as another program would. */
export async function writeFromAnotherConnection(
  driver: HostDriver,
  path: string,
  sql: string,
): Promise<void> {
  const other = startHostDriver({ dataDir: driver.dataDir });
  try {
    await other.invoke("db_open", { path });
    await other.invoke("db_run", { sql, params: [] });
  } finally {
    await other.close();
  }
}
