// A loopback relay in front of the shop-network server that can lose one reply: the request
// reaches the server and is answered there, but the tablet's connection is dropped instead of
// getting that answer, as when a phone walks out of the Wi-Fi at the wrong moment.
import { createServer, request, type IncomingMessage, type Server } from "node:http";

export interface CuttingRelay {
  readonly port: number;
  /** The next request with this method and path is answered by the server and then cut. */
  cutNext(method: string, path: string): void;
  /** Statuses the server gave to the requests that were cut. */
  readonly cutStatuses: number[];
  close(): Promise<void>;
}

export async function startCuttingRelay(targetPort: number): Promise<CuttingRelay> {
  let cut: { method: string; path: string } | null = null;
  const cutStatuses: number[] = [];
  const server: Server = createServer((incoming, outgoing) => {
    const cutThis = cut !== null && incoming.method === cut.method && incoming.url === cut.path;
    if (cutThis) cut = null;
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
        outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(outgoing);
      },
    );
    // The server down: the tablet sees its connection fail, as it would without the relay.
    upstream.on("error", () => incoming.socket.destroy());
    incoming.pipe(upstream);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as { port: number };
  return {
    port,
    cutNext: (method, path) => (cut = { method, path }),
    cutStatuses,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
