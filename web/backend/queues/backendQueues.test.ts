import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createBackendQueues, MAIN_IDLE_MS } from "./backendQueues";

describe("idle work of the main queue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function queuesWithIdleLog() {
    const queues = createBackendQueues();
    const log: string[] = [];
    queues.whenMainIdle(async () => {
      log.push(queues.insideMainJob() ? "idle work in a main job" : "idle work outside");
    });
    return { queues, log };
  }

  it("runs once the queue has stayed empty after a job, inside a main job, and not again without new jobs", async () => {
    const { queues, log } = queuesWithIdleLog();
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 3);
    expect(log).toEqual([]);

    await queues.mainQueue(async () => log.push("sale"));
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
    expect(log).toEqual(["sale"]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 3);
    expect(log).toEqual(["sale", "idle work in a main job"]);
  });

  it("waits for a quiet spell: every job restarts the wait", async () => {
    const { queues, log } = queuesWithIdleLog();
    for (let sale = 0; sale < 4; sale++) {
      await queues.mainQueue(async () => log.push("sale"));
      await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS / 2);
    }
    expect(log).toEqual(["sale", "sale", "sale", "sale"]);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS / 2);
    expect(log.at(-1)).toBe("idle work in a main job");
  });

  it("logs a failure of the idle work, keeps the queue running and tries again after later jobs", async () => {
    const queues = createBackendQueues();
    const failed = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let attempts = 0;
    queues.whenMainIdle(async () => {
      attempts += 1;
      throw "database is locked";
    });
    await queues.mainQueue(async () => undefined);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS);
    expect(failed).toHaveBeenCalledWith("[dafrel] idle upkeep failed", "database is locked");
    await expect(queues.mainQueue(async () => "next sale")).resolves.toBe("next sale");
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS);
    expect(attempts).toBe(2);
    failed.mockRestore();
  });

  it("waits until both lanes have stayed empty", async () => {
    const { queues, log } = queuesWithIdleLog();
    let releaseRequest!: () => void;
    const held = new Promise<void>((release) => (releaseRequest = release));
    const request = queues.mainBackLane(async () => {
      await held;
      log.push("request");
    });
    await queues.mainQueue(async () => log.push("sale"));
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 3);
    expect(log).toEqual(["sale"]);
    releaseRequest();
    await request;
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
    expect(log).toEqual(["sale", "request"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["sale", "request", "idle work in a main job"]);
  });

  it("stops for good once the work is set to null", async () => {
    const { queues, log } = queuesWithIdleLog();
    await queues.mainQueue(async () => log.push("sale"));
    queues.whenMainIdle(null);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 2);
    expect(log).toEqual(["sale"]);
  });
});

describe("the lanes of the main queue", () => {
  it("runs the screen's jobs before the back lane's, background jobs among them, all as main jobs", async () => {
    const queues = createBackendQueues();
    const log: string[] = [];
    const logged = (name: string) => async () => {
      log.push(queues.insideMainJob() ? name : `${name} outside a main job`);
    };
    let releaseFirst!: () => void;
    const held = new Promise<void>((release) => (releaseFirst = release));
    const first = queues.mainQueue(async () => {
      await held;
      log.push("sale 1");
    });
    const behind = [
      queues.mainBackLane(logged("request 1")),
      queues.backgroundMainJob(logged("books slice")),
      queues.mainBackLane(logged("request 2")),
      queues.mainQueue(logged("sale 2")),
    ];
    releaseFirst();
    await Promise.all([first, ...behind]);
    expect(log).toEqual(["sale 1", "sale 2", "request 1", "books slice", "request 2"]);
  });
});

describe("quiet spells of the main queue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function quietLog(queues: ReturnType<typeof createBackendQueues>, log: string[]) {
    void queues.mainQuiet().then(() => log.push("quiet"));
  }

  it("is quiet at once before any job, and MAIN_IDLE_MS after the last one; each job restarts the wait", async () => {
    const queues = createBackendQueues();
    const log: string[] = [];
    quietLog(queues, log);
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["quiet"]);

    await queues.mainQueue(async () => log.push("sale"));
    quietLog(queues, log);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
    await queues.mainQueue(async () => log.push("sale"));
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
    expect(log).toEqual(["quiet", "sale", "sale"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["quiet", "sale", "sale", "quiet"]);
  });

  it("waits for the cashier's keys and taps to stop too, which start no idle work", async () => {
    const queues = createBackendQueues();
    const log: string[] = [];
    queues.whenMainIdle(async () => {
      log.push("idle work");
    });
    queues.noteInput();
    quietLog(queues, log);
    for (let key = 0; key < 5; key++) {
      await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
      queues.noteInput();
    }
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS);
    expect(log).toEqual(["quiet"]);

    // A key while a job runs: the spell starts when the job ends, not at the key.
    await queues.mainQueue(async () => {
      queues.noteInput();
      quietLog(queues, log);
      await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 2);
      log.push("sale");
    });
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS - 1);
    expect(log).toEqual(["quiet", "sale"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["quiet", "sale", "quiet", "idle work"]);
  });

  it("is not broken by background jobs, which run in line but start no idle work", async () => {
    const queues = createBackendQueues();
    const log: string[] = [];
    queues.whenMainIdle(async () => {
      log.push("idle work");
    });
    const sale = queues.mainQueue(async () => {
      await vi.advanceTimersByTimeAsync(0);
      log.push("sale");
    });
    const background = queues.backgroundMainJob(async () => {
      log.push(queues.insideMainJob() ? "background in a main job" : "background outside");
    });
    await Promise.all([sale, background]);
    expect(log).toEqual(["sale", "background in a main job"]);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS);
    quietLog(queues, log);
    await queues.backgroundMainJob(async () => undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(log.at(-1)).toBe("quiet");
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS);
    // Only the sale started the idle wait; the background jobs did not start it again.
    expect(log.filter((entry) => entry === "idle work")).toHaveLength(1);
    await queues.backgroundMainJob(async () => undefined);
    await vi.advanceTimersByTimeAsync(MAIN_IDLE_MS * 2);
    expect(log.filter((entry) => entry === "idle work")).toHaveLength(1);
  });
});
