import { describe, expect, it } from "vitest";
import {
  requireOwner,
  requireOwnerOnceSetUp,
  requireSignedIn,
  type SignedInSource,
} from "./guards";
import type { PublicUser } from "./userRecords";

const owner: PublicUser = { id: "o", name: "سامر", role: "owner" };
const cashier: PublicUser = { id: "c", name: "ريم", role: "cashier" };

const session = (user: PublicUser | null, setup_done = true): SignedInSource => ({
  user,
  status: async () => ({ setup_done }),
});

const NOT_SIGNED_IN = { code: "NOT_SIGNED_IN", message: "سجّل الدخول أولًا" };
const FORBIDDEN = { code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };

describe("operation guards", () => {
  it("requireSignedIn answers the user, or NOT_SIGNED_IN", () => {
    expect(requireSignedIn(session(cashier))).toBe(cashier);
    expect(() => requireSignedIn(session(null))).toThrow(expect.objectContaining(NOT_SIGNED_IN));
  });

  it.each([
    [owner, null],
    [cashier, FORBIDDEN],
    [null, FORBIDDEN],
  ])("requireOwner with %j signed in refuses with %j", (user, refusal) => {
    const check = () => requireOwner(session(user));
    if (refusal) expect(check).toThrow(expect.objectContaining(refusal));
    else expect(check()).toBe(owner);
  });

  it("requireOwnerOnceSetUp lets anyone through before setup and only the owner after it", async () => {
    await expect(requireOwnerOnceSetUp(session(null, false))).resolves.toBeUndefined();
    await expect(requireOwnerOnceSetUp(session(owner))).resolves.toBeUndefined();
    await expect(requireOwnerOnceSetUp(session(cashier))).rejects.toMatchObject(FORBIDDEN);
  });
});
