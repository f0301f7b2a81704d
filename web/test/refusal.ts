// The DomainError a call is refused with, as {code, message}, for comparing with toEqual.
import { DomainError } from "../domain/errors";

export interface Refusal {
  code: string;
  message: string;
}

function asRefusal(error: unknown): Refusal {
  if (error instanceof DomainError) return { code: error.code, message: error.message };
  throw error;
}

/** Fails the test when the call is accepted; `what` names the call in that failure. */
export async function refusalOf(work: Promise<unknown>, what = "the call"): Promise<Refusal> {
  try {
    await work;
  } catch (error) {
    return asRefusal(error);
  }
  throw new Error(`${what} was accepted`);
}

/** The same for a call that answers at once. */
export function refusalOfSync(work: () => unknown, what = "the call"): Refusal {
  try {
    work();
  } catch (error) {
    return asRefusal(error);
  }
  throw new Error(`${what} was accepted`);
}
