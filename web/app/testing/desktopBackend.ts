// Screens under test talk to a real backend (real host commands over the stdio driver) through
// the same bridge global the boot installs.
import { act } from "react";
import { afterEach } from "vitest";
import type { OpResult } from "../../backend/envelope";
import {
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
  type TestBackendOptions,
} from "../../backend/testing/backendHarness";
import { dispatchProgress } from "../../boot/progressEvents";

/** Changes one operation's answer on its way to the screen, as a test needs it. */
export type AnswerEdit = (
  op: string,
  payload: unknown,
  result: OpResult,
) => OpResult | Promise<OpResult>;

export interface BridgedBackend extends TestBackend {
  /** Operations the screens sent, in order. */
  sent: Array<{ op: string; payload: unknown }>;
  editAnswers(edit: AnswerEdit): void;
}

let inFlight = 0;

afterEach(() => {
  delete window.dafrelDesktop;
});

/**
 * Waits until no call through the bridge is still running, so a test ends before its backend.
 * A call that never ends fails the test instead of leaving it to check a half-loaded screen.
 */
export async function settleBridge(timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (inFlight > 0) {
    if (Date.now() >= deadline)
      throw new Error(`${inFlight} bridge call(s) still running after ${timeoutMs} ms`);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
  }
}

function bridge(test: TestBackend): BridgedBackend {
  const sent: BridgedBackend["sent"] = [];
  let edit: AnswerEdit = (_op, _payload, result) => result;
  window.dafrelDesktop = {
    async invoke(op, payload = {}) {
      sent.push({ op, payload });
      inFlight += 1;
      try {
        return await edit(op, payload, await test.backend.invoke(op, payload));
      } finally {
        inFlight -= 1;
      }
    },
  };
  return { ...test, sent, editAnswers: (next) => (edit = next) };
}

export async function bridgedFreshBackend(): Promise<BridgedBackend> {
  return bridge(await startTestBackend());
}

/** A shop set up by its owner, who stays signed in on the backend. */
export async function bridgedShop(
  setup: Parameters<typeof startSetUpBackend>[0] = {},
  options: TestBackendOptions = {},
): Promise<BridgedBackend & { ownerId: string }> {
  // Long operations report to the page as the boot wires them.
  const test = await startSetUpBackend(setup, {
    onProgress: (report) => dispatchProgress(window, report),
    ...options,
  });
  return { ...bridge(test), ownerId: test.ownerId };
}

/** A backend started again on an existing shop (a later start of the program), bridged. */
export async function bridgedAgain(options: TestBackendOptions): Promise<BridgedBackend> {
  return bridge(await startTestBackend(options));
}

/**
 * The backend's clock follows the page's, as in the program, where both read one clock: a sale
 * the screen dates then is never ahead of the backend's now.
 */
export function oneClock(test: TestBackend): void {
  Object.defineProperty(test.clock, "now", { get: () => Date.now(), configurable: true });
}

/** How long a wait for screens that read through the real host may take on a loaded machine. */
export const LOADED_WITHIN = 20_000;

/** Polls inside act until the check passes; fails with the last error after the time is up. */
export async function waitFor<T>(
  check: () => T,
  timeoutMs = 5000,
): Promise<Exclude<T, null | undefined | false>> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = check();
      if (value !== false && value !== null && value !== undefined)
        return value as Exclude<T, null | undefined | false>;
      throw new Error("condition not met");
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
  }
}

const READ_FAILED: OpResult = {
  ok: false,
  code: "INTERNAL",
  message: "حدث خطأ غير متوقع. لم تُحفظ العملية.",
};

/**
 * Holds every read of `action` until the test lets it answer; a read answers the backend's
 * failure while `failing` is set, and its own answer after.
 */
export function holdReads(test: BridgedBackend, action: string) {
  const held: Array<() => void> = [];
  const reads = {
    failing: true,
    /** Waits until the `count`th read of the action is held, then lets it answer. */
    async answer(count: number) {
      await waitFor(() => held.length === count, LOADED_WITHIN);
      held[count - 1]();
    },
  };
  test.editAnswers(async (_op, payload, result) => {
    if ((payload as { action?: string }).action !== action) return result;
    await new Promise<void>((resolve) => held.push(resolve));
    return reads.failing ? READ_FAILED : result;
  });
  return reads;
}

/** The first element of the selector whose text contains the given text. */
export function find<E extends Element = HTMLElement>(
  scope: ParentNode,
  selector: string,
  text: string,
): E | null {
  return (
    ([...scope.querySelectorAll(selector)].find((element) =>
      element.textContent?.includes(text),
    ) as E | undefined) ?? null
  );
}

/** The input inside the label whose text contains the given words. */
export function inputLabelled(scope: ParentNode, words: string): HTMLInputElement {
  const label = find(scope, "label", words);
  const input = label?.querySelector("input, textarea, select");
  if (!input) throw new Error(`no field labelled ${words}`);
  return input as HTMLInputElement;
}
