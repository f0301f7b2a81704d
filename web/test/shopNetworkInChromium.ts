// The real program serving the shop network on loopback, its owner's side driven by a page script
// in the program's own window, a relay in front of it that can hold or lose the till's answers,
// and Debian's Chromium, headless, that reaches it at a ".local" name mapped to 127.0.0.1, so the
// pages are not a secure context (as on the restaurant's Wi-Fi) while every byte stays on loopback.
import { join } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { afterAll, expect } from "vitest";
import { startCuttingRelay, type CuttingRelay } from "./cuttingRelay";
import { freePort } from "./freePort";
import { sourceDir, startProgram, type RunningProgram } from "./programRun";

export const TILL_HOST = "till.local";

export interface ShopNetwork {
  program: RunningProgram;
  /** The program's own port; the relay listens on `relay.port`. */
  port: number;
  relay: CuttingRelay;
  browser: Browser;
  /** The owner script's report of that name; rejects as soon as the owner's window reports a failure. */
  step<T = unknown>(name: string): Promise<T>;
}

/** Brings the program, the relay and Chromium up on `start`, and stops them after the file's tests. */
export function useShopNetworkInChromium(): (ownerScript: string) => Promise<ShopNetwork> {
  let program: RunningProgram | null = null;
  let browser: Browser | null = null;
  let relay: CuttingRelay | null = null;
  afterAll(async () => {
    await browser?.close();
    await relay?.close();
    await program?.stop();
  });

  return async (ownerScript) => {
    const port = await freePort();
    const scripts = join(sourceDir, "tests", "functional", "init_scripts");
    const started = startProgram(
      [
        `--init-script=${join(scripts, "page_driver.js")}`,
        `--init-script=${join(scripts, ownerScript)}`,
      ],
      { DAFREL_LAN_BIND: "127.0.0.1", DAFREL_LAN_PORT: String(port), DAFREL_ALLOW_MULTI: "1" },
    );
    program = started;
    const failed = started.report("owner-error", 170_000).then((error) => {
      throw new Error(`the owner's window failed: ${error}`);
    });
    failed.catch(() => undefined);
    const step = <T>(name: string) =>
      Promise.race([started.report(name, 120_000) as Promise<T>, failed]);

    expect(await step("owner-lan")).toMatchObject({ running: true, port });
    relay = await startCuttingRelay(port);
    browser = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      args: ["--no-sandbox", "--disable-gpu", `--host-resolver-rules=MAP ${TILL_HOST} 127.0.0.1`],
    });
    return { program: started, port, relay, browser, step };
  };
}
