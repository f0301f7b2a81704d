// One misbehaving device on the shop network, run as a worker so its reconnects do not hold up the
// tablets' event loop: it keeps `count` connections open from one loopback address, sends no token
// and sends its head a line every `lineEveryMs` (with 0, only the request line), and reopens each
// connection `reconnectMs` after the server closes it (0: as soon as it can). Posts the number of
// connections it opened when asked to stop.
import { connect } from "node:net";
import { parentPort, workerData } from "node:worker_threads";

const { port, count, from, lineEveryMs, reconnectMs = 0 } = workerData;
let opened = 0;
let stopping = false;
const open = new Set();

function hold() {
  if (stopping) return;
  opened++;
  const socket = connect({ host: "127.0.0.1", port, localAddress: from });
  open.add(socket);
  socket.on("connect", () => socket.write("GET / HTTP/1.1\r\n"));
  socket.on("data", () => undefined);
  socket.on("error", () => undefined);
  socket.on("close", () => {
    open.delete(socket);
    // At once, as such a device would; setImmediate only lets the other sockets' events in.
    if (reconnectMs > 0) setTimeout(hold, reconnectMs);
    else setImmediate(hold);
  });
}

const lines =
  lineEveryMs > 0
    ? setInterval(() => {
        for (const socket of open) if (socket.writable) socket.write("X-Slow: 1\r\n");
      }, lineEveryMs)
    : null;

for (let i = 0; i < count; i++) hold();

parentPort.on("message", () => {
  stopping = true;
  clearInterval(lines);
  for (const socket of open) socket.destroy();
  parentPort.postMessage({ opened });
});
