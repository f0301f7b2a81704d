// A loopback relay in front of the shop-network server that can lose one reply: the request
// reaches the server and is answered there, but the tablet's connection is dropped instead of
// getting that answer, as when a phone walks out of the Wi-Fi at the wrong moment. It can also
// hold a reply back until the test lets it through or drops it, and stall an upload so that the
// server gives up on it (its read time-out) and refuses it, or keep a request from the server and
// then drop it, as when the phone leaves the Wi-Fi before its request got through.
import { createServer, request, type IncomingMessage, type Server } from "node:http";

/** A request the relay keeps from the server. */
export interface StoppedRequest {
  /** The request has reached the relay. */
  readonly arrived: Promise<void>;
  /** Drops the tablet's connection; the server never sees the request. */
  drop(): void;
}

/** A reply the server gave and the relay keeps back. */
export interface HeldReply {
  /** The server's status, once it has answered. */
  readonly answered: Promise<number>;
  /** Lets the reply through to the tablet. */
  deliver(): void;
  /** Drops the tablet's connection instead. */
  drop(): void;
}

export interface CuttingRelay {
  readonly port: number;
  /** The next request with this method and path is answered by the server and then cut. */
  cutNext(method: string, path: string): void;
  /** The next request with this method and path reaches the server; its reply waits for the test. */
  holdNext(method: string, path: string): HeldReply;
  /** The next request with this method and path reaches the server without its body. */
  stallNext(method: string, path: string): void;
  /** The next request with this method and path waits at the relay until the test drops it. */
  stopNext(method: string, path: string): StoppedRequest;
  /** Statuses the server gave to the requests that were cut. */
  readonly cutStatuses: number[];
  close(): Promise<void>;
}

interface Planned {
  method: string;
  path: string;
  kind: "cut" | "hold" | "stall" | "stop";
  held?: { answered(status: number): void; fate: Promise<"deliver" | "drop"> };
  stopped?: { arrived(): void; dropped: Promise<void> };
}

export async function startCuttingRelay(targetPort: number): Promise<CuttingRelay> {
  const planned: Planned[] = [];
  const cutStatuses: number[] = [];
  const takePlan = (method?: string, path?: string) => {
    const index = planned.findIndex((plan) => plan.method === method && plan.path === path);
    return index < 0 ? null : planned.splice(index, 1)[0]!;
  };
  const server: Server = createServer((incoming, outgoing) => {
    const plan = takePlan(incoming.method, incoming.url);
    if (plan?.stopped) {
      incoming.resume();
      plan.stopped.arrived();
      void plan.stopped.dropped.then(() => incoming.socket.destroy());
      return;
    }
    const cutThis = plan?.kind === "cut";
    const upstream = request(
      {
        host: "127.0.0.1",
        // The phone behind the relay has an address of its own, as on the shop's Wi-Fi.
        localAddress: "127.0.0.2",
        port: targetPort,
        method: incoming.method,
        path: incoming.url,
        headers: incoming.headers,
      },
      (answer: IncomingMessage) => {
        if (cutThis) {
          answer.resume();
          answer.on("end", () => {
            cutStatuses.push(answer.statusCode ?? 0);
            incoming.socket.destroy();
          });
          return;
        }
        if (plan?.held) {
          const body: Buffer[] = [];
          answer.on("data", (chunk: Buffer) => body.push(chunk));
          answer.on("end", async () => {
            plan.held!.answered(answer.statusCode ?? 0);
            if ((await plan.held!.fate) === "drop") return void incoming.socket.destroy();
            outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
            outgoing.end(Buffer.concat(body));
          });
          return;
        }
        outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(outgoing);
      },
    );
    // The server down: the tablet sees its connection fail, as it would without the relay.
    upstream.on("error", () => incoming.socket.destroy());
    if (plan?.kind === "stall") {
      // The head goes, the body never does: the server's read time-out refuses the request.
      incoming.resume();
      upstream.flushHeaders();
      return;
    }
    incoming.pipe(upstream);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as { port: number };
  return {
    port,
    cutNext: (method, path) => void planned.push({ method, path, kind: "cut" }),
    holdNext(method, path) {
      let answered: (status: number) => void = () => undefined;
      let decide: (fate: "deliver" | "drop") => void = () => undefined;
      const fate = new Promise<"deliver" | "drop">((done) => (decide = done));
      const status = new Promise<number>((done) => (answered = done));
      planned.push({ method, path, kind: "hold", held: { answered, fate } });
      return { answered: status, deliver: () => decide("deliver"), drop: () => decide("drop") };
    },
    stallNext: (method, path) => void planned.push({ method, path, kind: "stall" }),
    stopNext(method, path) {
      let arrived: () => void = () => undefined;
      let drop: () => void = () => undefined;
      const reached = new Promise<void>((done) => (arrived = done));
      const dropped = new Promise<void>((done) => (drop = done));
      planned.push({ method, path, kind: "stop", stopped: { arrived, dropped } });
      return { arrived: reached, drop };
    },
    cutStatuses,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
