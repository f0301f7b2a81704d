// A network receipt printer for tests: a TCP listener on 127.0.0.1 that keeps the bytes of
// each connection as one job, the way a raw-TCP printer takes one job per connection.
import { createServer, type Server } from "node:net";

export interface LoopbackPrinter {
  readonly port: number;
  /** Finished jobs, in the order their connections ended. */
  readonly jobs: Uint8Array[];
  /** Resolves once `count` jobs have ended; fails after a few seconds. */
  waitForJobs(count: number): Promise<Uint8Array[]>;
  close(): Promise<void>;
}

const WAIT_MS = 5000;

function listen(server: Server, port: number): Promise<number> {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve((server.address() as { port: number }).port);
    });
  });
}

export async function startLoopbackPrinter(port = 0): Promise<LoopbackPrinter> {
  const jobs: Uint8Array[] = [];
  const waiters: Array<() => void> = [];
  const server = createServer((socket) => {
    const chunks: Buffer[] = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("end", () => {
      jobs.push(new Uint8Array(Buffer.concat(chunks)));
      waiters.splice(0).forEach((wake) => wake());
      socket.end();
    });
  });
  const boundPort = await listen(server, port);
  return {
    port: boundPort,
    jobs,
    async waitForJobs(count) {
      const deadline = Date.now() + WAIT_MS;
      while (jobs.length < count) {
        if (Date.now() > deadline)
          throw new Error(`the printer got ${jobs.length} jobs, not ${count}`);
        await new Promise<void>((wake) => {
          waiters.push(wake);
          setTimeout(wake, 100);
        });
      }
      return jobs;
    },
    close: () => new Promise<void>((done) => server.close(() => done())),
  };
}

/** A loopback port where nothing listens (connections are refused at once). */
export async function silentLoopbackPort(): Promise<number> {
  const server = createServer();
  const port = await listen(server, 0);
  await new Promise<void>((done) => server.close(() => done()));
  return port;
}
