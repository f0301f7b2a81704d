import { makeSerialQueue, type Runner } from "./serialQueue";

export interface BackendQueues {
  /** First phases of operations and every database step. */
  mainQueue: Runner;
  /** Print jobs; the shutdown waits for it to drain. */
  printerQueue: Runner;
  /** Read-change-write jobs of device-config.json. */
  configQueue: Runner;
  /** A linked till's exchanges with the main till. */
  toMainQueue: Runner;
  /** True while a main-queue job is running. */
  insideMainJob(): boolean;
}

export function createBackendQueues(): BackendQueues {
  const main = makeSerialQueue();
  let running = false;
  const mainQueue: Runner = (job) =>
    main(async () => {
      running = true;
      try {
        return await job();
      } finally {
        running = false;
      }
    });
  return {
    mainQueue,
    printerQueue: makeSerialQueue(),
    configQueue: makeSerialQueue(),
    toMainQueue: makeSerialQueue(),
    insideMainJob: () => running,
  };
}
