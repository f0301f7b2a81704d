import type { BootHost } from "./bootHost";

const CLOSE_REQUESTED = "window:close-requested";

/**
 * Holds the main window's first close request until the shutdown has run, then destroys the
 * window. A request that comes while the shutdown runs is not held: the window goes at once.
 */
export async function installCloseHandler(
  host: BootHost,
  shutdown: () => Promise<void>,
): Promise<void> {
  let closing = false;
  const destroyWindow = () =>
    host
      .shell("window.destroy")
      .catch((error) => console.error("[dafrel] closing the window failed", error));

  await host.listen(CLOSE_REQUESTED, () => {
    if (closing) {
      void destroyWindow();
      return;
    }
    closing = true;
    void (async () => {
      try {
        await shutdown();
      } catch (error) {
        console.error("[dafrel] shutdown failed", error);
      }
      await destroyWindow();
    })();
  });
}
