import { DomainError } from "../../domain/errors";
import type { PublicUser } from "./userRecords";

export const OWNER_ONLY_MESSAGE = "هذه العملية لصاحب المحل فقط";

/** The part of the session the guards read. */
export interface SignedInSource {
  readonly user: PublicUser | null;
  status(): Promise<{ setup_done: boolean }>;
}

export function requireSignedIn(session: SignedInSource): PublicUser {
  if (!session.user) throw new DomainError("NOT_SIGNED_IN", "سجّل الدخول أولًا");
  return session.user;
}

/** Tests the role only, so with nobody signed in it answers FORBIDDEN too. */
export function requireOwner(session: SignedInSource, message = OWNER_ONLY_MESSAGE): PublicUser {
  const user = session.user;
  if (user?.role !== "owner") throw new DomainError("FORBIDDEN", message);
  return user;
}

/** Before the first user exists anyone may run the operation; afterwards only the owner. */
export async function requireOwnerOnceSetUp(session: SignedInSource): Promise<void> {
  if ((await session.status()).setup_done) requireOwner(session);
}
