import { failure, runInEnvelope, type OpResult, type UnexpectedErrorSink } from "./envelope";
import { isQueuedJob } from "./queues/queuedJob";
import type { Runner } from "./queues/serialQueue";

export type OperationBody = (payload: unknown) => Promise<unknown>;

export const SHUTTING_DOWN_MESSAGE = "البرنامج يُغلق الآن";
export const LINKED_MESSAGE = "هذا من الجهاز الرئيسي";

export interface InvokerParts {
  /** Looks an operation up; undefined for a name outside the table. */
  lookup(name: string): OperationBody | undefined;
  /** The main queue's lane for the screens' operations. */
  mainQueue: Runner;
  /** Its back lane, for the operations in `backLane`. */
  mainBackLane: Runner;
  /** Operations only the shop's devices and the kitchen window ask for. */
  backLane: ReadonlySet<string>;
  /** Operations a linked till refuses. */
  mainOnly: ReadonlySet<string>;
  isLinkedTill(): boolean;
  isShuttingDown(): boolean;
  onUnexpected: UnexpectedErrorSink;
}

/** Builds `invoke`: one operation, first phase on its lane of the main queue, never rejects. */
export function createInvoker(parts: InvokerParts) {
  return async function invoke(name: string, payload: unknown): Promise<OpResult> {
    const op = String(name);
    if (parts.isShuttingDown()) return failure("SHUTTING_DOWN", SHUTTING_DOWN_MESSAGE);
    const body = parts.lookup(op);
    if (!body) return failure("UNKNOWN_OP", "عملية غير معروفة: " + op);
    if (parts.mainOnly.has(op) && parts.isLinkedTill()) return failure("LINKED", LINKED_MESSAGE);

    // By name, not by caller: a device's request reaches only its own operations, so it can never
    // take the screen's lane.
    const lane = parts.backLane.has(op) ? parts.mainBackLane : parts.mainQueue;
    const first = await lane(() =>
      runInEnvelope(op, () => body(payload ?? {}), parts.onUnexpected),
    );
    if (!first.ok || !isQueuedJob(first.data)) return first;

    // The main queue is free again; the second phase runs on the job's own runner.
    const job = first.data;
    return job.queue(() => runInEnvelope(op, job.work, parts.onUnexpected));
  };
}
