// @vitest-environment happy-dom
// The interface self test run against the real screens and a real backend; the page reload is a
// fresh mount of the root, and the file and window commands are recorded.
import { afterEach, describe, expect, it } from "vitest";
import { AppRoot } from "../../app/root/AppRoot";
import {
  type BridgedBackend,
  bridgedFreshBackend,
  settleBridge,
} from "../../app/testing/desktopBackend";
import { DialogHost } from "../../app/ui/dialogs/DialogHost";
import { renderInDom, type Rendered } from "../../app/ui/testing/renderInDom";
import { runUiSelftest, type UiSelftestHost, type UiSelftestResult } from "./uiSelftest";

let rendered: Rendered | null = null;
afterEach(async () => {
  await settleBridge();
  await rendered?.unmount();
  rendered = null;
  document.head.querySelector("#selftest-font")?.remove();
  sessionStorage.clear();
});

const showRoot = async () => {
  rendered = await renderInDom(
    <>
      <AppRoot boot={{ kind: "running" }} />
      <DialogHost />
    </>,
  );
};

/** The page's style sheet is not loaded under test; this stands for its font rule. */
function useFont(family: string) {
  const style = document.createElement("style");
  style.id = "selftest-font";
  style.textContent = `.pos { font-family: ${family}; }`;
  document.head.append(style);
}

/** Runs both stages as the boot would, and answers what the test wrote and whether it closed. */
async function runBothStages(
  test: BridgedBackend,
): Promise<{ result: UiSelftestResult; written: string; destroyed: boolean }> {
  let written = "";
  let result: UiSelftestResult | null = null;
  let destroyed = false;
  let reloaded: Promise<void> | null = null;
  const host: UiSelftestHost = {
    async invoke(cmd, args) {
      expect(cmd).toBe("fs_write_text");
      written = String(args.path);
      result = JSON.parse(String(args.text));
      return null;
    },
    async shell(cmd) {
      expect(cmd).toBe("window.destroy");
      destroyed = true;
      return null;
    },
    reload() {
      reloaded = (async () => {
        await settleBridge();
        await rendered?.unmount();
        // A reloaded page boots a new backend, in which nobody is signed in.
        await test.invoke("auth.logout", {});
        await showRoot();
        await runUiSelftest("/data", host);
      })();
    },
  };
  await showRoot();
  // Not inside act: the test polls the screens, which must render while it waits.
  await runUiSelftest("/data", host);
  if (reloaded) await reloaded;
  if (!result) throw new Error("no result written");
  return { result, written, destroyed };
}

describe("the interface self test", () => {
  it("passes every step on a fresh installation and closes the window", async () => {
    const test = await bridgedFreshBackend();
    useFont('"IBM Plex Sans Arabic", Tahoma, sans-serif');
    const { result, written, destroyed } = await runBothStages(test);
    expect(result).toEqual({
      ok: true,
      steps: [
        "setup screen shown",
        "setup via screen → sale screen",
        "bundled Arabic font applied",
        "product added; reloading",
        "PIN screen after reload (session not kept in page)",
        "signed in with PIN",
        "sale from the screen: saved toast",
        "invoice in database: 6,000",
        "footer shows on-device save",
      ],
      errors: [],
    });
    expect(written).toBe("/data/selftest-ui.json");
    expect(destroyed).toBe(true);
    expect(sessionStorage.length).toBe(0);
    const stored = await test.query<{ total_minor: number }>("SELECT total_minor FROM invoices");
    expect(stored).toEqual([{ total_minor: 600000 }]);
  }, 30_000);

  it("stops at a missing interface font and still writes its result and closes", async () => {
    const test = await bridgedFreshBackend();
    useFont("Tahoma, sans-serif");
    const { result, destroyed } = await runBothStages(test);
    expect(result).toMatchObject({
      ok: false,
      steps: ["setup screen shown", "setup via screen → sale screen"],
      error: expect.stringMatching(/^font: .*Tahoma/),
    });
    expect(destroyed).toBe(true);
  }, 30_000);
});
