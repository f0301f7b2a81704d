import { describe, expect, it } from "vitest";
import { makeSerialQueue, runAtOnce } from "./serialQueue";

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe("makeSerialQueue", () => {
  it("starts each job only after the one before has settled, in enqueue order", async () => {
    const queue = makeSerialQueue();
    const events: string[] = [];
    const job = (name: string, ms: number) => async () => {
      events.push(`${name} start`);
      await pause(ms);
      events.push(`${name} end`);
      return name;
    };
    const results = await Promise.all([
      queue(job("a", 30)),
      queue(job("b", 1)),
      queue(job("c", 10)),
    ]);
    expect(results).toEqual(["a", "b", "c"]);
    expect(events).toEqual(["a start", "a end", "b start", "b end", "c start", "c end"]);
  });

  it("hands each caller its own job's failure and keeps running the jobs behind it", async () => {
    const queue = makeSerialQueue();
    const failing = queue(async () => {
      throw new Error("printer gone");
    });
    const throwingSync = queue((() => {
      throw "host text";
    }) as () => Promise<never>);
    const after = queue(async () => "still running");
    await expect(failing).rejects.toThrow("printer gone");
    await expect(throwingSync).rejects.toBe("host text");
    await expect(after).resolves.toBe("still running");
  });

  it("keeps separate queues independent of each other", async () => {
    const slow = makeSerialQueue();
    const fast = makeSerialQueue();
    let slowDone = false;
    const slowJob = slow(async () => {
      await pause(40);
      slowDone = true;
    });
    await fast(async () => undefined);
    expect(slowDone).toBe(false);
    await slowJob;
  });
});

describe("runAtOnce", () => {
  it("runs the job without waiting for anything and passes a synchronous throw on as a rejection", async () => {
    let ran = false;
    const result = runAtOnce(async () => {
      ran = true;
      return 7;
    });
    expect(ran).toBe(true);
    await expect(result).resolves.toBe(7);
    await expect(
      runAtOnce((() => {
        throw new Error("boom");
      }) as () => Promise<never>),
    ).rejects.toThrow("boom");
  });
});
