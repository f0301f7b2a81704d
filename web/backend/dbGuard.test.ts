import { describe, expect, it } from "vitest";
import type { DbHandle } from "../storage/dbHandle.types";
import { guardDbHandle, OUTSIDE_MAIN_QUEUE } from "./dbGuard";
import { createBackendQueues } from "./queues/backendQueues";

function recordingHandle(calls: string[]): DbHandle {
  return {
    run: async (sql) => void calls.push(sql),
    all: async (sql) => (calls.push(sql), []),
    transaction: async (work) => work(),
    close: async () => void calls.push("close"),
  };
}

describe("guardDbHandle", () => {
  it("lets main-queue jobs through and throws for a caller on any other queue", async () => {
    const calls: string[] = [];
    const queues = createBackendQueues();
    const db = guardDbHandle(recordingHandle(calls), queues.insideMainJob);

    await queues.mainQueue(async () => {
      await db.run("INSERT 1");
      await db.transaction(() => db.all("SELECT 1"));
    });
    await expect(queues.printerQueue(() => db.all("SELECT 2"))).rejects.toThrow(OUTSIDE_MAIN_QUEUE);
    await expect(db.run("INSERT 3")).rejects.toThrow(OUTSIDE_MAIN_QUEUE);
    await expect(db.close()).rejects.toThrow(OUTSIDE_MAIN_QUEUE);
    expect(calls).toEqual(["INSERT 1", "SELECT 1"]);
  });
});
