// A settings panel under test with the page's shop and its save, over a real backend: the save
// sends `upsertShop` and the panel sees the stored shop, as on the settings page.
import { type ReactNode, useCallback, useState } from "react";
import { vi } from "vitest";
import type { ShopPatch } from "../../backend/shop/shopActions";
import { dbCall } from "../../boot/desktopCall";
import { shopFromSaved, type AppShop } from "../root/appData";
import { DialogHost } from "../ui/dialogs/DialogHost";
import type { ToastType } from "../ui/useToast";

export interface PanelInputs {
  shop: AppShop;
  notify: (text: string, type?: ToastType) => void;
  saveShop: (patch: ShopPatch) => Promise<AppShop>;
}

export async function loadShop(): Promise<AppShop> {
  return shopFromSaved((await dbCall("getShop")) as Record<string, unknown>, null);
}

/** The panels drawn with the shop of the backend; `notify` records the toasts. */
export function shopPanels(initial: AppShop, panels: (inputs: PanelInputs) => ReactNode) {
  const notify = vi.fn<(text: string, type?: ToastType) => void>();
  function Page() {
    const [shop, setShop] = useState(initial);
    const saveShop = useCallback(async (patch: ShopPatch) => {
      const [saved] = await dbCall("upsertShop", patch);
      const next = shopFromSaved(saved as Record<string, unknown>, null);
      setShop(next);
      return next;
    }, []);
    return (
      <>
        {panels({ shop, notify, saveShop })}
        <DialogHost />
      </>
    );
  }
  return { page: <Page />, notify };
}
