// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { openExternal } from "./openExternal";

const link = "https://wa.me/963933123456?text=%D9%85";

/** A stand-in for the shell's page bridge that answers every command with `reply`. */
function installBridge(reply: { ok: true; value: unknown } | { ok: false; error: string }) {
  const messages: unknown[] = [];
  window.webkit = {
    messageHandlers: {
      dafrelHost: {
        postMessage: async (message: unknown) => {
          messages.push(message);
          return JSON.stringify(reply);
        },
      },
    },
  };
  return messages;
}

afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe("openExternal", () => {
  it("asks the host's open_url and opens nothing in the page when the host opened it", async () => {
    const messages = installBridge({ ok: true, value: null });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await expect(openExternal(link)).resolves.toBe(true);
    expect(messages).toEqual([{ kind: "invoke", cmd: "open_url", args: { url: link } }]);
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    // The desktop shell opens no new windows: the link went nowhere.
    [
      "the host refused the link",
      () => installBridge({ ok: false, error: "رابط غير مسموح" }),
      false,
    ],
    ["there is no host", () => [], true],
  ])("when %s, opens a new context without opener or referrer", async (_case, setUp, opened) => {
    setUp();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    await expect(openExternal(link)).resolves.toBe(opened);
    expect(open).toHaveBeenCalledWith(link, "_blank", "noopener,noreferrer");
  });

  it("reports no failure even when the page cannot open a context either", async () => {
    installBridge({ ok: false, error: "رابط غير مسموح" });
    vi.spyOn(window, "open").mockImplementation(() => {
      throw new Error("blocked");
    });
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    await expect(openExternal(link)).resolves.toBe(false);
    expect(info).toHaveBeenCalledTimes(2);
  });
});
