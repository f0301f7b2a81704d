import type { OperationAnswer } from "../../backend/operations/operationTable";
import type { SignedInUser } from "./localSession";

export type AuthStatus = OperationAnswer<"auth.status">;

/** The user to choose at once: the only active one, when there is exactly one. */
export function onlyUser(status: AuthStatus | null): SignedInUser | null {
  return status && status.users.length === 1 ? status.users[0] : null;
}

/** A device that answers a link state is a linked till. */
export function isLinkedStatus(status: AuthStatus | null): boolean {
  return status !== null && status.linked !== null && status.linked !== undefined;
}
