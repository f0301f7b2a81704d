// The running app on its sales screen, for tests over a bridged backend: each test begins with no
// cart in memory or storage, and its screen is unmounted once the bridge has no call out.
import { afterEach, beforeEach } from "vitest";
import { forgetCarts } from "../pos/cartMemory";
import { forgetCartWords } from "../pos/cartWords";
import { forgetRecalledSales } from "../pos/usePaySale";
import { AppRoot } from "../root/AppRoot";
import { DialogHost } from "../ui/dialogs/DialogHost";
import { renderInDom, type Rendered } from "../ui/testing/renderInDom";
import { type BridgedBackend, settleBridge, waitFor } from "./desktopBackend";

export interface SalesScreen {
  /** The app with its dialogs, once the sales tiles are drawn and `ready` answers something. */
  open(ready?: (container: HTMLElement) => unknown): Promise<HTMLElement>;
  /** Ends the screen and forgets its carts, as a new test would. */
  restart(): Promise<void>;
}

export function useSalesScreen(): SalesScreen {
  let rendered: Rendered | null = null;
  const forget = () => {
    forgetCarts();
    forgetCartWords();
    forgetRecalledSales();
    window.localStorage.clear();
  };
  const close = async () => {
    await settleBridge();
    await rendered?.unmount();
    rendered = null;
  };
  beforeEach(forget);
  afterEach(close);
  return {
    async open(ready = () => true) {
      rendered = await renderInDom(
        <>
          <AppRoot boot={{ kind: "running" }} />
          <DialogHost />
        </>,
      );
      const container = rendered.container;
      await waitFor(() => container.querySelector(".pos .pos-tile") && ready(container));
      return container;
    },
    async restart() {
      await close();
      forget();
    },
  };
}

/** Holds the answer of the screen's next sale (the backend stores it) until the answer is released. */
export function holdNextSale(test: BridgedBackend): () => void {
  let release = () => undefined as void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let held = false;
  test.editAnswers(async (op, payload, result) => {
    if (op !== "db" || (payload as { action?: string }).action !== "completeSaleFast" || held)
      return result;
    held = true;
    await released;
    return result;
  });
  return () => release();
}

/** Whether the screen has sent its sale. */
export const saleSent = (test: BridgedBackend) =>
  test.sent.some((call) => (call.payload as { action?: string }).action === "completeSaleFast");
