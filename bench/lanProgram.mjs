// What the shop-network benchmarks share: the real program under xvfb-run serving on 127.0.0.1,
// a data folder whose shop has the network switched on, and plain HTTP requests to it.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { request } from "node:http";
import { createServer } from "node:net";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startDriver } from "./benchHost.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export function freePort() {
  return new Promise((done) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// `withKitchen` runs the program's own windows with the kitchen window open from the start (the
// shell's test probe with the real pages), as a restaurant's till shows it after sign-in.
// `initScripts` (paths) run in the probe's main window before its own scripts; `onOutput` is given
// the program's output as it comes; `cores` pins the program, its X server and its web processes
// to those cores (taskset's list).
export function startProgram(dataDir, port, { withKitchen = false, initScripts = [], onOutput, cores } = {}) {
  const probe = withKitchen || initScripts.length > 0;
  const program = probe
    ? [
        join(buildDir, "tests", "shell_probe_app"),
        ...(withKitchen ? ["--kitchen"] : []),
        ...initScripts.map((script) => `--init-script=${script}`),
      ]
    : [join(buildDir, "dafrel")];
  const xvfb = ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24", ...program];
  const [command, ...args] = cores ? ["taskset", "-c", cores, ...xvfb] : xvfb;
  const child = spawn(command, args, {
    env: {
      ...process.env,
      DAFREL_USER_DATA: dataDir,
      DAFREL_ALLOW_MULTI: "",
      DAFREL_LAN_BIND: "127.0.0.1",
      DAFREL_LAN_PORT: String(port),
    },
    stdio: onOutput ? ["ignore", "pipe", "pipe"] : "ignore",
    detached: true,
  });
  if (onOutput) {
    child.stdout.on("data", onOutput);
    child.stderr.on("data", onOutput);
  }
  const exited = new Promise((done) => child.on("close", done));
  return {
    exited,
    pid: child.pid,
    // The program takes its exit backup on a close signal, then ends.
    async stop() {
      process.kill(-child.pid, "SIGTERM");
      await Promise.race([exited, sleep(20000)]);
    },
  };
}

/**
 * The loopback address of the n-th device (from 0): each phone on the shop network has an address
 * of its own, and the server limits the connections of one address.
 */
export const deviceAddress = (n) => `127.0.0.${10 + n}`;

/**
 * One request on a connection of its own, from the loopback address `from`; answers the status (or
 * the error code), the body and the time.
 */
export function send(port, method, path, { headers = {}, body, from = "127.0.0.1" } = {}) {
  return new Promise((done) => {
    const started = performance.now();
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const call = request(
      {
        host: "127.0.0.1",
        localAddress: from,
        port,
        method,
        path,
        agent: false,
        headers: {
          Host: `127.0.0.1:${port}`,
          ...(payload === undefined ? {} : { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(payload) }),
          ...headers,
        },
      },
      (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () =>
          done({ status: response.statusCode, body: Buffer.concat(chunks).toString("utf8"), ms: performance.now() - started }),
        );
      },
    );
    call.on("error", (error) => done({ status: error.code ?? "error", body: "", ms: performance.now() - started }));
    call.end(payload);
  });
}

export async function waitFor(what, check, limitMs = 60000) {
  const until = Date.now() + limitMs;
  while (Date.now() < until) {
    if (await check()) return;
    await sleep(300);
  }
  throw new Error(`gave up waiting for ${what}`);
}

/**
 * A first start makes the database; then the shop's network is switched on in it, with `shop`
 * merged into the shop settings and the `statements` run after (each `{sql, params}`).
 */
export async function prepareDataFolder(dataDir, port, shop = {}, statements = []) {
  const first = startProgram(dataDir, port);
  const dbPath = join(dataDir, "dafrel.db");
  await waitFor("the database", () => existsSync(dbPath));
  await sleep(3000);
  await first.stop();
  const driver = startDriver(dataDir);
  await driver.invoke("db_open", { path: dbPath });
  await driver.invoke("db_run", {
    sql: `INSERT INTO settings (key, value_json) VALUES ('shop', json(?))
          ON CONFLICT(key) DO UPDATE SET value_json = json_patch(value_json, excluded.value_json)`,
    params: [JSON.stringify({ ...shop, lan_enabled: true })],
  });
  for (const { sql, params } of statements) await driver.invoke("db_run", { sql, params });
  await driver.invoke("db_close");
  await driver.close();
}
