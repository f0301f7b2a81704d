import { describe, expect, it, vi } from "vitest";
import { DomainError } from "../domain/errors";
import { INTERNAL_MESSAGE } from "./envelope";
import { createInvoker, type OperationBody } from "./invoker";
import { createBackendQueues } from "./queues/backendQueues";
import { QueuedJob } from "./queues/queuedJob";

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function setUp(ops: Record<string, OperationBody>, options: { linked?: boolean } = {}) {
  const queues = createBackendQueues();
  const unexpected: { op: string; error: unknown }[] = [];
  let shuttingDown = false;
  const mainQueue = vi.fn(queues.mainQueue);
  const mainBackLane = vi.fn(queues.mainBackLane);
  const invoke = createInvoker({
    lookup: (name) => (Object.hasOwn(ops, name) ? ops[name] : undefined),
    mainQueue: mainQueue as typeof queues.mainQueue,
    mainBackLane: mainBackLane as typeof queues.mainBackLane,
    backLane: new Set(["lan.request"]),
    mainOnly: new Set(["kitchen.list"]),
    isLinkedTill: () => options.linked ?? false,
    isShuttingDown: () => shuttingDown,
    onUnexpected: (op, error) => unexpected.push({ op, error }),
  });
  return {
    invoke,
    queues,
    unexpected,
    mainQueue,
    mainBackLane,
    startShutdown: () => (shuttingDown = true),
  };
}

describe("invoke", () => {
  it("runs the first phases of operations called together one after the other, in call order", async () => {
    const events: string[] = [];
    const slowThenFast = (name: string, ms: number) => async () => {
      events.push(`${name} start`);
      await new Promise((done) => setTimeout(done, ms));
      events.push(`${name} end`);
      return name;
    };
    const { invoke } = setUp({
      first: slowThenFast("first", 30),
      second: slowThenFast("second", 0),
    });
    const answers = await Promise.all([invoke("first", {}), invoke("second", {})]);
    expect(answers).toEqual([
      { ok: true, data: "first" },
      { ok: true, data: "second" },
    ]);
    expect(events).toEqual(["first start", "first end", "second start", "second end"]);
  });

  it("runs a QueuedJob's work only after the main queue is released, on the job's own queue", async () => {
    let insideMainDuringWork: boolean | undefined;
    const { invoke, queues } = setUp({
      "print.afterSale": async () =>
        new QueuedJob(queues.printerQueue, async () => {
          insideMainDuringWork = queues.insideMainJob();
          return { printed: true };
        }),
    });
    await expect(invoke("print.afterSale", {})).resolves.toEqual({
      ok: true,
      data: { printed: true },
    });
    expect(insideMainDuringWork).toBe(false);
  });

  it("answers a following db operation while a slow print still holds the printer queue", async () => {
    const printerRelease = deferred();
    const order: string[] = [];
    const { invoke, queues } = setUp({
      "print.afterSale": async () =>
        new QueuedJob(queues.printerQueue, async () => {
          await printerRelease.promise;
          order.push("printed");
          return { printed: true };
        }),
      db: async () => {
        order.push("db answered");
        return [];
      },
    });
    const printing = invoke("print.afterSale", {});
    await expect(invoke("db", { action: "getShop" })).resolves.toEqual({ ok: true, data: [] });
    expect(order).toEqual(["db answered"]);
    printerRelease.resolve();
    await expect(printing).resolves.toEqual({ ok: true, data: { printed: true } });
    expect(order).toEqual(["db answered", "printed"]);
  });

  it("never mistakes an answer shaped like a job for a QueuedJob", async () => {
    const lookalike = { queue: "printer", work: "receipt" };
    const { invoke } = setUp({ shaped: async () => lookalike });
    await expect(invoke("shaped", {})).resolves.toEqual({ ok: true, data: lookalike });
  });

  it("answers UNKNOWN_OP with the name and queues nothing", async () => {
    const { invoke, mainQueue, mainBackLane } = setUp({});
    await expect(invoke("backupNow", {})).resolves.toEqual({
      ok: false,
      code: "UNKNOWN_OP",
      message: "عملية غير معروفة: backupNow",
    });
    expect(mainQueue).not.toHaveBeenCalled();
    expect(mainBackLane).not.toHaveBeenCalled();
  });

  it("runs a screen's operation before the devices' requests already waiting, and those in their order", async () => {
    const firstStarted = deferred();
    const firstRequest = deferred();
    const order: string[] = [];
    const { invoke } = setUp({
      "lan.request": async (payload) => {
        const { n } = payload as { n: number };
        if (n === 1) {
          firstStarted.resolve();
          await firstRequest.promise;
        }
        order.push(`request ${n}`);
        return n;
      },
      db: async () => {
        order.push("sale");
        return "sold";
      },
    });
    const requests = [1, 2, 3].map((n) => invoke("lan.request", { n }));
    await firstStarted.promise;
    const sale = invoke("db", {});
    firstRequest.resolve();
    await Promise.all([sale, ...requests]);
    // The request under way when the sale came is never interrupted.
    expect(order).toEqual(["request 1", "sale", "request 2", "request 3"]);
  });

  it.each([
    { linked: true, answer: { ok: false, code: "LINKED", message: "هذا من الجهاز الرئيسي" } },
    { linked: false, answer: { ok: true, data: [] } },
  ])(
    "refuses a main-till operation on a linked till only (linked: $linked)",
    async ({ linked, answer }) => {
      const { invoke } = setUp({ "kitchen.list": async () => [] }, { linked });
      await expect(invoke("kitchen.list", {})).resolves.toEqual(answer);
    },
  );

  it("refuses every new operation once the shutdown has started", async () => {
    const body = vi.fn(async () => null);
    const { invoke, startShutdown } = setUp({ status: body });
    startShutdown();
    await expect(invoke("status", {})).resolves.toEqual({
      ok: false,
      code: "SHUTTING_DOWN",
      message: "البرنامج يُغلق الآن",
    });
    expect(body).not.toHaveBeenCalled();
  });

  it("passes a DomainError through unchanged and reports nothing", async () => {
    const { invoke, unexpected } = setUp({
      "auth.login": async () => {
        throw new DomainError("WRONG_PIN", "الرمز غير صحيح");
      },
    });
    await expect(invoke("auth.login", {})).resolves.toEqual({
      ok: false,
      code: "WRONG_PIN",
      message: "الرمز غير صحيح",
    });
    expect(unexpected).toEqual([]);
  });

  it.each([
    { phase: "first", error: new Error("no such table: shop") },
    { phase: "second", error: "printer socket closed" },
  ])(
    "answers INTERNAL for an unexpected failure in the $phase phase and reports it",
    async ({ phase, error }) => {
      const { invoke, unexpected, queues } = setUp({
        "print.test": async () => {
          if (phase === "first") throw error;
          return new QueuedJob(queues.printerQueue, async () => {
            throw error;
          });
        },
      });
      await expect(invoke("print.test", {})).resolves.toEqual({
        ok: false,
        code: "INTERNAL",
        message: INTERNAL_MESSAGE,
      });
      expect(unexpected).toEqual([{ op: "print.test", error }]);
    },
  );

  it("keeps the main queue working after a failed operation", async () => {
    const { invoke } = setUp({
      broken: async () => {
        throw new Error("boom");
      },
      fine: async () => "ok",
    });
    await invoke("broken", {});
    await expect(invoke("fine", {})).resolves.toEqual({ ok: true, data: "ok" });
  });

  it("answers null for a body that returns nothing, and hands it an empty payload when none is given", async () => {
    const seen: unknown[] = [];
    const { invoke } = setUp({
      "auth.logout": async (payload) => {
        seen.push(payload);
      },
    });
    await expect(invoke("auth.logout", undefined)).resolves.toEqual({ ok: true, data: null });
    expect(seen).toEqual([{}]);
  });
});
