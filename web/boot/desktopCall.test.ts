// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { bootBackend } from "./bootBackend";
import type { OperationRunner } from "./bridgeGlobals";
import { ApiError, DesktopError } from "./callErrors";
import { dbCall, desktopCall } from "./desktopCall";
import { isDesktop } from "./environment";
import { startShellDouble } from "./testing/bootHarness";

async function bootOverHost() {
  const shell = startShellDouble();
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  await bootBackend({ host: shell.host, win: window });
  return shell;
}

function bridgeAnswering(invoke: OperationRunner) {
  window.dafrelDesktop = { invoke };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  delete window.dafrelDesktop;
});

describe("desktopCall and dbCall through the booted backend", () => {
  it("answer the data of a success", async () => {
    await bootOverHost();
    expect(isDesktop()).toBe(true);
    await expect(desktopCall("auth.status")).resolves.toMatchObject({
      setup_done: false,
      users: [],
    });
    const owner = await desktopCall("auth.setup", {
      shop_name: "بقالة الأمل",
      name: "سامر",
      pin: "1234",
    });
    expect(owner).toMatchObject({ name: "سامر", role: "owner" });
    await expect(dbCall("getShop")).resolves.toMatchObject({ name: "بقالة الأمل" });
  });

  it("throw DesktopError with the operation's code and message", async () => {
    await bootOverHost();
    const failure = await desktopCall("auth.login", { user_id: "nobody", pin: "0000" }).catch(
      (error) => error,
    );
    expect(failure).toBeInstanceOf(DesktopError);
    expect(failure).toMatchObject({
      name: "DesktopError",
      code: "WRONG_PIN",
      message: "الرمز غير صحيح",
    });
  });

  it.each([
    ["nobody signed in", undefined, { code: "NOT_SIGNED_IN", message: "سجّل الدخول أولًا" }],
    ["an action outside the table", "noSuchAction", { code: "NOT_AVAILABLE" }],
  ])(
    "turn a failed database action into ApiError 400 keeping its code: %s",
    async (_case, action, expected) => {
      await bootOverHost();
      if (action) await desktopCall("auth.setup", { name: "سامر", pin: "1234" });
      const failure = await dbCall((action ?? "getShop") as "getShop").catch((error) => error);
      expect(failure).toBeInstanceOf(ApiError);
      expect(failure).toMatchObject({ name: "ApiError", status: 400, ...expected });
    },
  );
});

describe("error mapping at the edges", () => {
  it("falls back to ERROR and the general text when the envelope carries neither", async () => {
    bridgeAnswering(async () => ({ ok: false, code: "", message: "" }));
    await expect(desktopCall("status")).rejects.toEqual(
      new DesktopError("تعذّر تنفيذ العملية", "ERROR"),
    );
    await expect(dbCall("getShop")).rejects.toMatchObject({
      message: "تعذّر تنفيذ العملية",
      status: 400,
      code: "ERROR",
    });
  });

  it("gives the general text for a thrown value that is not an error", async () => {
    bridgeAnswering(() => Promise.reject("bridge gone"));
    const failure = await dbCall("getShop").catch((error) => error);
    expect(failure).toEqual(new ApiError("تعذّر تنفيذ العملية", 400));
    expect(failure.code).toBeUndefined();
  });

  it("says in words that there is no bridge instead of failing on a missing global", async () => {
    expect(isDesktop()).toBe(false);
    await expect(desktopCall("status")).rejects.toMatchObject({
      name: "DesktopError",
      code: "NO_BRIDGE",
    });
  });

  it("sends a browser build's database action to the online service with its token", async () => {
    const fetch = vi.fn(
      async () => new Response(JSON.stringify({ data: { name: "متجر" } }), { status: 200 }),
    );
    vi.stubGlobal("fetch", fetch);

    await expect(dbCall("getShop", {}, "tok-1")).resolves.toEqual({ name: "متجر" });
    expect(fetch).toHaveBeenCalledWith("/api/db", {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer tok-1" },
      body: JSON.stringify({ action: "getShop", payload: {}, authToken: "tok-1" }),
    });
  });
});
