// Once per browser profile: drop the service workers and caches the earlier web version left behind.
const DONE_KEY = "dafril_secure_upgrade_v1";
const OLD_CACHE_PREFIXES = ["dafrol-", "dafril-"];

export interface CleanUpScope {
  localStorage: Pick<Storage, "getItem" | "setItem">;
  serviceWorker?: Pick<ServiceWorkerContainer, "getRegistrations">;
  caches?: Pick<CacheStorage, "keys" | "delete">;
}

function pageScope(): CleanUpScope {
  return {
    localStorage: window.localStorage,
    serviceWorker: "serviceWorker" in navigator ? navigator.serviceWorker : undefined,
    caches: "caches" in window ? window.caches : undefined,
  };
}

async function unregisterServiceWorkers(scope: CleanUpScope): Promise<void> {
  if (!scope.serviceWorker) return;
  const registrations = await scope.serviceWorker.getRegistrations();
  await Promise.all(registrations.map((registration) => registration.unregister()));
}

async function deleteOldCaches(scope: CleanUpScope): Promise<void> {
  if (!scope.caches) return;
  const names = await scope.caches.keys();
  const old = names.filter((name) => OLD_CACHE_PREFIXES.some((prefix) => name.startsWith(prefix)));
  await Promise.all(old.map((name) => scope.caches!.delete(name)));
}

/** Runs the clean-up unless it ran before; "done" is stored even when a step failed. */
export async function runCleanUpOnce(scope: CleanUpScope = pageScope()): Promise<void> {
  if (scope.localStorage.getItem(DONE_KEY) === "done") return;
  for (const step of [unregisterServiceWorkers, deleteOldCaches]) {
    try {
      await step(scope);
    } catch (error) {
      console.warn("[dafrel] clean-up step failed", step.name, error);
    }
  }
  scope.localStorage.setItem(DONE_KEY, "done");
}
