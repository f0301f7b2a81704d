// What the JavaScript benchmarks share: the host's stdio driver and the web code loaded by Vite.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath, pathToFileURL } from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const webDir = join(repo, "web");

const driverPath = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"), "dafrel-stdio");
if (!existsSync(driverPath)) throw new Error(`build the host first: ${driverPath} is missing`);

/** The host's stdio driver with the page's call semantics: resolves with the value, rejects with the text. */
export function startDriver(dataDir) {
  const child = spawn(driverPath, [], { env: { ...process.env, DAFREL_USER_DATA: dataDir }, stdio: ["pipe", "pipe", "inherit"] });
  const pending = new Map();
  let nextId = 1;
  createInterface({ input: child.stdout }).on("line", (line) => {
    const reply = JSON.parse(line);
    const call = pending.get(reply.id);
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  });
  const exited = new Promise((done) => child.on("close", done));
  return {
    invoke(cmd, args = {}) {
      const id = nextId++;
      return new Promise((resolveCall, reject) => {
        pending.set(id, { resolve: resolveCall, reject });
        child.stdin.write(JSON.stringify({ cmd, args, window: "main", id }) + "\n");
      });
    },
    close() {
      child.stdin.end();
      return exited;
    },
  };
}

/**
 * The backend is TypeScript: Vite loads it as it does for the tests. `load` takes paths from web/,
 * this checkout's unless another checkout's web folder is given.
 */
export async function startWebLoader(root = webDir) {
  const requireFromWeb = createRequire(join(root, "package.json"));
  const { createServer } = await import(pathToFileURL(requireFromWeb.resolve("vite")).href);
  const vite = await createServer({
    root,
    configFile: false,
    logLevel: "error",
    appType: "custom",
    // A benchmark loads the code once; watching the tree would only spend inotify instances.
    server: { middlewareMode: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  return { load: (path) => vite.ssrLoadModule(path), close: () => vite.close() };
}
