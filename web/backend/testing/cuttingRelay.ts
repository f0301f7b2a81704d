// A relay between a linked till and its main till on another loopback address, which spoils chosen
// connections the ways a shop's network does: cut in the middle of the request (the main till never
// sees it whole), cut once the request went through and before the answer comes back (the main
// till did the work, the till never hears of it), an answer held past the till's time-out, half an
// answer, the same request delivered twice, and no connection at all (an outage). Two more are
// asked for by name: a request whose last bytes are held up on the way until the test lets them go
// (the till gives up meanwhile, the main till still reads), and a second copy carried out first.
import { createConnection, createServer, type Socket } from "node:net";

export type RelayCut =
  | "none"
  | "mid-request"
  | "before-answer"
  | "late-answer"
  | "half-answer"
  | "twice"
  | "refused"
  | "trickle"
  | "copy-first";

export const RELAY_CUTS: readonly RelayCut[] = [
  "none",
  "mid-request",
  "before-answer",
  "late-answer",
  "half-answer",
  "twice",
  "refused",
];

/** Cuts a test asks for by name; a fault rig that draws among RELAY_CUTS never meets them. */
const NAMED_CUTS: readonly RelayCut[] = ["trickle", "copy-first"];

export interface CuttingRelay {
  /** What the till types: the relay's host and port. */
  address: string;
  /** Connections handled so far, by what was done to them. */
  counts: Record<RelayCut, number>;
  /** Requests whose last bytes are held ("trickle"). */
  readonly held: number;
  /** Lets the held last bytes go on; done once the main till has answered each and closed. */
  release(): Promise<void>;
  close(): Promise<void>;
}

const TRICKLED_BYTES = 4;

/** The byte length of the request at the start of `bytes`, once its head is all there. */
function requestLength(bytes: Buffer): number | null {
  const blank = bytes.indexOf("\r\n\r\n");
  if (blank < 0) return null;
  const head = bytes.subarray(0, blank).toString("latin1");
  const length = /\r\ncontent-length:\s*(\d+)/i.exec(head);
  return blank + 4 + (length ? Number(length[1]) : 0);
}

/** Collects the till's request and hands it over once it is whole. */
function wholeRequest(till: Socket, then: (request: Buffer) => void): void {
  let received = Buffer.alloc(0);
  let handed = false;
  till.on("data", (chunk: Buffer) => {
    if (handed) return;
    received = Buffer.concat([received, chunk]);
    const length = requestLength(received);
    if (length === null || received.length < length) return;
    handed = true;
    then(received.subarray(0, length));
  });
}

export interface RelayOptions {
  /** How long a "late-answer" is held before it goes on (longer than the till waits). */
  lateMs?: number;
}

function endAll(sockets: Socket[]): void {
  for (const socket of sockets) socket.destroy();
}

/** Listens on `host` (a loopback address of its own) and forwards to the target port on 127.0.0.1. */
export async function startCuttingRelay(
  host: string,
  targetPort: number,
  choose: () => RelayCut,
  options: RelayOptions = {},
): Promise<CuttingRelay> {
  const lateMs = options.lateMs ?? 1_500;
  const counts = Object.fromEntries(
    [...RELAY_CUTS, ...NAMED_CUTS].map((cut) => [cut, 0]),
  ) as Record<RelayCut, number>;
  const open = new Set<Socket>();
  const held: { main: Socket; tail: Buffer; answered: Promise<void> }[] = [];
  const timers = new Set<NodeJS.Timeout>();
  const track = (socket: Socket, group: Socket[]) => {
    open.add(socket);
    socket.on("close", () => open.delete(socket));
    // A reset is what the cut is for; the other sides are ended with it.
    socket.on("error", () => endAll(group));
  };
  const later = (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  };

  const server = createServer((till) => {
    const cut = choose();
    counts[cut] += 1;
    if (cut === "refused") {
      till.on("error", () => till.destroy());
      till.destroy();
      return;
    }
    if (cut === "trickle") {
      // The main till's side stays open when the till gives up: the bytes are still on the way.
      const main = createConnection({ host: "127.0.0.1", port: targetPort });
      track(till, [till]);
      track(main, [main]);
      const answered = new Promise<void>((resolve) => main.on("close", () => resolve()));
      main.on("data", (answer: Buffer) => {
        if (!till.destroyed) till.write(answer);
      });
      main.on("close", () => till.destroy());
      wholeRequest(till, (request) => {
        const cutAt = request.length - TRICKLED_BYTES;
        main.write(request.subarray(0, cutAt));
        held.push({ main, tail: request.subarray(cutAt), answered });
      });
      return;
    }
    const main = createConnection({ host: "127.0.0.1", port: targetPort });
    const pair = [till, main];
    for (const socket of pair) track(socket, pair);
    main.on("close", () => till.destroy());
    till.on("close", () => main.destroy());

    if (cut === "mid-request") {
      till.once("data", (chunk: Buffer) => {
        main.write(chunk.subarray(0, Math.max(1, chunk.length >> 1)), () => endAll(pair));
      });
      return;
    }
    if (cut === "twice") {
      // A second copy of the request reaches the main till alongside; its answer goes nowhere.
      const copy = createConnection({ host: "127.0.0.1", port: targetPort });
      track(copy, [copy]);
      copy.resume();
      till.on("data", (chunk: Buffer) => copy.write(chunk));
      till.on("close", () => later(2_000, () => copy.destroy()));
    }
    if (cut === "copy-first") {
      // The copy is carried out and answered before the till's own request goes on.
      wholeRequest(till, (request) => {
        const copy = createConnection({ host: "127.0.0.1", port: targetPort });
        track(copy, [copy]);
        copy.resume();
        copy.on("close", () => {
          main.write(request);
          main.pipe(till);
        });
        copy.write(request);
      });
      return;
    }
    till.pipe(main);
    if (cut === "before-answer") {
      main.once("data", () => endAll(pair));
    } else if (cut === "half-answer") {
      main.once("data", (chunk: Buffer) => {
        main.pause();
        till.write(chunk.subarray(0, Math.max(1, chunk.length >> 1)), () => endAll(pair));
      });
    } else if (cut === "late-answer") {
      // The answer waits in the socket until the till has given up on it.
      later(lateMs, () => main.pipe(till));
    } else {
      main.pipe(till);
    }
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, host, resolve);
  });
  const { port } = server.address() as { port: number };
  return {
    address: `${host}:${port}`,
    counts,
    get held() {
      return held.length;
    },
    async release() {
      const going = held.splice(0);
      for (const { main, tail } of going) main.write(tail);
      await Promise.all(going.map(({ answered }) => answered));
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const timer of timers) clearTimeout(timer);
        for (const socket of open) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
