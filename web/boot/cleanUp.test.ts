import { describe, expect, it, vi } from "vitest";
import { runCleanUpOnce, type CleanUpScope } from "./cleanUp";

function scope(stored: string | null, failUnregister = false) {
  const storage = new Map<string, string>(
    stored === null ? [] : [["dafril_secure_upgrade_v1", stored]],
  );
  const unregister = vi.fn(async () => {
    if (failUnregister) throw new Error("unregister refused");
    return true;
  });
  const deleted: string[] = [];
  const result: CleanUpScope = {
    localStorage: {
      getItem: (key) => storage.get(key) ?? null,
      setItem: (key, value) => void storage.set(key, value),
    },
    serviceWorker: { getRegistrations: async () => [{ unregister }, { unregister }] as never },
    caches: {
      keys: async () => ["dafrol-v3", "dafril-static", "other-dafrol-x", "fonts"],
      delete: async (name) => {
        deleted.push(name);
        return true;
      },
    },
  };
  return { scope: result, storage, unregister, deleted };
}

describe("runCleanUpOnce", () => {
  it("drops the old service workers and the earlier version's caches, then remembers it ran", async () => {
    const page = scope(null);
    await runCleanUpOnce(page.scope);
    expect(page.unregister).toHaveBeenCalledTimes(2);
    expect(page.deleted).toEqual(["dafrol-v3", "dafril-static"]);
    expect(page.storage.get("dafril_secure_upgrade_v1")).toBe("done");
  });

  it("still clears the caches and stores done when a step fails", async () => {
    const page = scope("", true);
    const warned = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await runCleanUpOnce(page.scope);
    expect(page.deleted).toEqual(["dafrol-v3", "dafril-static"]);
    expect(page.storage.get("dafril_secure_upgrade_v1")).toBe("done");
    expect(warned).toHaveBeenCalledWith(
      "[dafrel] clean-up step failed",
      "unregisterServiceWorkers",
      expect.any(Error),
    );
    warned.mockRestore();
  });

  it("touches nothing once it has run", async () => {
    const page = scope("done");
    await runCleanUpOnce(page.scope);
    expect(page.unregister).not.toHaveBeenCalled();
    expect(page.deleted).toEqual([]);
  });
});
