import { describe, expect, it } from "vitest";
import { makeTwoLaneQueue, type TwoLaneQueue } from "./twoLaneQueue";

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((done) => (resolve = done));
  return { promise, resolve };
}

/** Jobs that log their start and end; a held job ends only when let go. */
function loggedJobs(queue: TwoLaneQueue) {
  const log: string[] = [];
  let running = 0;
  const started = deferred();
  const job = (lane: "front" | "back", name: string, held?: Promise<void>) =>
    queue[lane](async () => {
      running += 1;
      log.push(running === 1 ? `${name} start` : `${name} start beside another`);
      started.resolve();
      await held;
      await Promise.resolve();
      running -= 1;
      log.push(`${name} end`);
      return name;
    });
  /** Resolves once the first job has started. */
  return { log, job, firstStarted: started.promise };
}

describe("makeTwoLaneQueue", () => {
  it("starts front jobs queued behind back jobs right after the running one, each lane in its order, one job at a time", async () => {
    const queue = makeTwoLaneQueue(Infinity);
    const { log, job, firstStarted } = loggedJobs(queue);
    const first = deferred();
    const back = [job("back", "b1", first.promise), job("back", "b2"), job("back", "b3")];
    await firstStarted;
    const front = [job("front", "f1"), job("front", "f2")];
    back.push(job("back", "b4"));
    first.resolve();
    expect(await Promise.all([...front, ...back])).toEqual(["f1", "f2", "b1", "b2", "b3", "b4"]);
    expect(log).toEqual([
      "b1 start",
      "b1 end",
      "f1 start",
      "f1 end",
      "f2 start",
      "f2 end",
      "b2 start",
      "b2 end",
      "b3 start",
      "b3 end",
      "b4 start",
      "b4 end",
    ]);
  });

  it.each([
    [1, "f1 f2 b1 f3 b2 f4 f5"],
    [2, "f1 f2 f3 b1 f4 f5 b2"],
    [3, "f1 f2 f3 f4 b1 f5 b2"],
  ])(
    "lets a waiting back job go once %i front jobs have started ahead of it",
    async (inARow, order) => {
      const queue = makeTwoLaneQueue(inARow);
      const { log, job, firstStarted } = loggedJobs(queue);
      const first = deferred();
      const jobs = [job("front", "f1", first.promise)];
      await firstStarted;
      jobs.push(job("back", "b1"), job("back", "b2"));
      jobs.push(...["f2", "f3", "f4", "f5"].map((name) => job("front", name)));
      first.resolve();
      await Promise.all(jobs);
      const starts = log.filter((entry) => entry.endsWith(" start"));
      expect(starts.map((entry) => entry.replace(" start", "")).join(" ")).toBe(order);
    },
  );

  it("starts the front job first of jobs asked for in the same turn on an idle queue", async () => {
    const queue = makeTwoLaneQueue(2);
    const { log, job } = loggedJobs(queue);
    await Promise.all([job("back", "request"), job("front", "sale")]);
    expect(log).toEqual(["sale start", "sale end", "request start", "request end"]);
  });

  it("lets a back job in between the jobs of a front caller that asks again the moment it is answered", async () => {
    const queue = makeTwoLaneQueue(2);
    const { log, job } = loggedJobs(queue);
    const held = deferred();
    const firstSale = job("front", "sale 1", held.promise);
    const requests = [job("back", "request 1"), job("back", "request 2")];
    const sales = firstSale.then(() => job("front", "sale 2"));
    held.resolve();
    await Promise.all([sales, ...requests]);
    expect(log.filter((entry) => entry.endsWith("start"))).toEqual([
      "sale 1 start",
      "request 1 start",
      "sale 2 start",
      "request 2 start",
    ]);
  });

  it("hands each caller its own job's failure and goes on with both lanes", async () => {
    const queue = makeTwoLaneQueue(2);
    const rejected = queue.back(async () => {
      throw new Error("database is locked");
    });
    const thrown = queue.front((() => {
      throw "host text";
    }) as () => Promise<never>);
    const after = [queue.back(async () => "request"), queue.front(async () => "sale")];
    await expect(rejected).rejects.toThrow("database is locked");
    await expect(thrown).rejects.toBe("host text");
    await expect(Promise.all(after)).resolves.toEqual(["request", "sale"]);
  });
});
