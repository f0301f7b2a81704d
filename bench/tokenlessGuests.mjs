// Guests on the shop's Wi-Fi, run as a worker so their requests do not hold up the phone's event
// loop: from each of `addresses`, `loops` loops that each send a complete POST /lan/api/me without
// a token, wait for its end and send the next. Posts the count of each outcome when asked to stop.
import { request } from "node:http";
import { parentPort, workerData } from "node:worker_threads";

const { port, addresses, loops } = workerData;
const outcomes = new Map();
let stopping = false;

function once(from) {
  return new Promise((done) => {
    const call = request(
      { host: "127.0.0.1", localAddress: from, port, method: "POST", path: "/lan/api/me", agent: false, headers: { Host: `127.0.0.1:${port}`, "Content-Length": 0 } },
      (response) => {
        response.on("data", () => undefined);
        response.on("end", () => done(response.statusCode));
      },
    );
    call.on("error", (error) => done(error.code ?? "error"));
    call.end();
  });
}

async function loop(from) {
  while (!stopping) {
    const outcome = await once(from);
    outcomes.set(outcome, (outcomes.get(outcome) ?? 0) + 1);
  }
}

const running = addresses.flatMap((from) => Array.from({ length: loops }, () => loop(from)));
parentPort.on("message", async () => {
  stopping = true;
  await Promise.all(running);
  parentPort.postMessage(Object.fromEntries(outcomes));
});
