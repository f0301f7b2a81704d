// The page's JavaScript heap seen from outside, through WebKitGTK's remote inspector: the program
// started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:<port> serves its pages' inspector over a
// WebSocket there. No change to the program.
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
// Node's own WebSocket fails on a heap snapshot's message of many MB.
const WebSocket = createRequire(join(repo, "web", "package.json"))("ws");

/** A loopback port free now, for the program's inspector server. */
export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/**
 * A full collection of the app page's heap, then `afterCollection()` (read the processes while
 * the heap is at its least), then a heap snapshot. Answers `{ after, heapBytes }`, or null when
 * the inspector shows no app page.
 */
export async function collectPageHeap(port, afterCollection) {
  const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
  // The app page's row: its address, then the link to its socket.
  const path = /dafrel:\/\/app\/index\.html[\s\S]*?(\/socket\/\d+\/\d+\/WebPage)/.exec(listing)?.[1];
  if (!path) return null;
  const socket = new WebSocket(`ws://127.0.0.1:${port}${path}`, { maxPayload: 1 << 30, perMessageDeflate: false });
  try {
    const page = await connect(socket);
    await page.call("Heap.enable");
    await page.call("Heap.gc");
    const after = afterCollection();
    const { snapshotData } = await page.call("Heap.snapshot");
    const { nodes } = JSON.parse(snapshotData);
    let heapBytes = 0;
    // Each node is [id, size, className, flags].
    for (let i = 1; i < nodes.length; i += 4) heapBytes += nodes[i];
    return { after, heapBytes };
  } finally {
    socket.close();
  }
}

/** The page target's commands, each wrapped for the target and answered by its inner id. */
function connect(socket) {
  const pending = new Map();
  let nextId = 1;
  return new Promise((ready, fail) => {
    socket.once("error", fail);
    socket.on("close", () => {
      for (const { reject } of pending.values()) reject(new Error("the inspector closed"));
    });
    socket.on("message", (data) => {
      const message = JSON.parse(data.toString());
      if (message.method === "Target.targetCreated") {
        const { targetId } = message.params.targetInfo;
        ready({
          call(method, params = {}) {
            const id = nextId++;
            const inner = JSON.stringify({ id, method, params });
            socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId, message: inner } }));
            return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
          },
        });
      } else if (message.method === "Target.dispatchMessageFromTarget") {
        const answer = JSON.parse(message.params.message);
        const call = pending.get(answer.id);
        if (!call) return;
        pending.delete(answer.id);
        if (answer.error) call.reject(new Error(`${answer.error.message}`));
        else call.resolve(answer.result);
      }
    });
  });
}
