// A relay between a linked till and its main till on another loopback address, which cuts chosen
// connections: in the middle of the request (the main till never sees it whole), or once the
// request went through and before the answer comes back (the main till did the work, the till
// never hears of it).
import { createConnection, createServer, type Socket } from "node:net";

export type RelayCut = "none" | "mid-request" | "before-answer";

export interface CuttingRelay {
  /** What the till types: the relay's host and port. */
  address: string;
  /** Connections handled so far, by what was done to them. */
  counts: Record<RelayCut, number>;
  close(): Promise<void>;
}

function endBoth(a: Socket, b: Socket): void {
  a.destroy();
  b.destroy();
}

/** Listens on `host` (a loopback address of its own) and forwards to the target port on 127.0.0.1. */
export async function startCuttingRelay(
  host: string,
  targetPort: number,
  choose: () => RelayCut,
): Promise<CuttingRelay> {
  const counts: Record<RelayCut, number> = { none: 0, "mid-request": 0, "before-answer": 0 };
  const open = new Set<Socket>();
  const server = createServer((till) => {
    const cut = choose();
    counts[cut] += 1;
    const main = createConnection({ host: "127.0.0.1", port: targetPort });
    for (const socket of [till, main]) {
      open.add(socket);
      socket.on("close", () => open.delete(socket));
      // A reset is what the cut is for; the other side is ended with it.
      socket.on("error", () => endBoth(till, main));
    }
    main.on("close", () => till.destroy());
    till.on("close", () => main.destroy());

    if (cut === "mid-request") {
      till.once("data", (chunk: Buffer) => {
        main.write(chunk.subarray(0, Math.max(1, chunk.length >> 1)), () => endBoth(till, main));
      });
      return;
    }
    till.pipe(main);
    if (cut === "before-answer") main.once("data", () => endBoth(till, main));
    else main.pipe(till);
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, host, resolve);
  });
  const { port } = server.address() as { port: number };
  return {
    address: `${host}:${port}`,
    counts,
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of open) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
