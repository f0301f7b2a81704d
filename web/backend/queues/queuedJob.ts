import type { Runner } from "./serialQueue";

/**
 * The second phase of an operation: `work` runs through `queue` once the main queue has been
 * released. Recognised by its class, so an answer of the same shape is never mistaken for one.
 */
export class QueuedJob<T> {
  constructor(
    readonly queue: Runner,
    readonly work: () => Promise<T>,
  ) {}
}

export function isQueuedJob(value: unknown): value is QueuedJob<unknown> {
  return value instanceof QueuedJob;
}

/** The answer type of an operation whose first phase may hand over a second one. */
export type SecondPhase<T> = T extends QueuedJob<infer U> ? U : T;
