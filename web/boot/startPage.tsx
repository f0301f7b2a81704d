// What the page does at load: pick its screen; in the main window boot the backend, then show the
// root with the dialog host beside it.
import { KitchenDisplay } from "../app/kitchen/KitchenDisplay";
import { LanKitchen } from "../app/lan/LanKitchen";
import { AppRoot } from "../app/root/AppRoot";
import { DialogHost } from "../app/ui/dialogs/DialogHost";
import { WaiterApp } from "../app/waiter/WaiterApp";
import { bootDesktop, type BootOutcome } from "./bootDesktop";
import { runCleanUpOnce } from "./cleanUp";
import { hasHostBridge, invoke } from "./host";
import { followHostZone } from "./localZone";
import type { AppInfo } from "./platform.types";
import { renderRoot } from "./renderRoot";
import { KITCHEN_TITLE, pickScreen, WAITER_TITLE, type Screen } from "./screen";
import { PendingScreen } from "./screens/PendingScreen";
import { windowKitchenClient } from "./windowKitchenClient";

export interface PageStart {
  /** `window.__DAFREL_SCREEN__`, set by the host in the kitchen window. */
  preset: unknown;
  search: string;
  boot?: () => Promise<BootOutcome>;
  cleanUp?: () => Promise<void>;
}

async function showKitchen(): Promise<void> {
  document.body.classList.add("kds-body");
  document.title = KITCHEN_TITLE;
  // The kitchen window of the program talks to the main window; a tablet pairs over the shop network.
  if (!hasHostBridge()) {
    renderRoot(<LanKitchen />);
    return;
  }
  // Its clock tells the time the host tells; without an answer the engine's own stands.
  await invoke<AppInfo>("app_info")
    .then(followHostZone)
    .catch((error: unknown) => console.warn("[dafrel] app_info failed", error));
  renderRoot(<KitchenDisplay client={windowKitchenClient()} />);
}

function showWaiter(): void {
  document.title = WAITER_TITLE;
  renderRoot(<WaiterApp />);
}

async function startMainWindow(
  boot: () => Promise<BootOutcome>,
  cleanUp: () => Promise<void>,
): Promise<void> {
  renderRoot(<PendingScreen state="booting" title="Dafrel" note="جارٍ فتح بيانات البرنامج…" />);
  const outcome = await boot();
  if (outcome.kind === "running" && outcome.bootError === undefined) {
    await cleanUp().catch((error) => console.warn("[dafrel] clean-up failed", error));
  }
  renderRoot(
    <>
      <AppRoot boot={outcome} />
      <DialogHost />
    </>,
  );
}

export async function startPage({
  preset,
  search,
  boot = bootDesktop,
  cleanUp = runCleanUpOnce,
}: PageStart): Promise<Screen> {
  const screen = pickScreen(preset, search);
  if (screen === "kitchen") await showKitchen();
  else if (screen === "waiter") showWaiter();
  else await startMainWindow(boot, cleanUp);
  return screen;
}
