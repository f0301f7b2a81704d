// The desktop shell's page bridge for screen tests, answered by the real host commands of a host
// process whose PATH holds only a stand-in link opener (or no opener at all).
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHostDriver } from "./hostDriver";

/** Stand-in xdg-open scripts. */
export const OPENERS = {
  /** xdg-open without a browser to hand the link to. */
  findsNoBrowser: "#!/bin/sh\nexit 3\n",
} as const;

export interface PageHostBridge {
  /** The error texts the host answered, in order. */
  errors: string[];
  close(): Promise<void>;
}

/** Installs window.webkit's bridge; `opener` null leaves PATH without any opener. */
export function installPageHostBridge(opener: string | null): PageHostBridge {
  const folder = mkdtempSync(join(tmpdir(), "dafrel-opener-"));
  if (opener !== null) {
    writeFileSync(join(folder, "xdg-open"), opener);
    chmodSync(join(folder, "xdg-open"), 0o755);
  }
  const host = startHostDriver({ env: { PATH: folder } });
  const errors: string[] = [];
  window.webkit = {
    messageHandlers: {
      dafrelHost: {
        async postMessage(message: unknown) {
          const { kind, cmd, args } = message as { kind: string; cmd: string; args: object };
          if (kind !== "invoke") throw new Error(`the test bridge carries no ${kind} calls`);
          try {
            return JSON.stringify({ ok: true, value: await host.invoke(cmd, { ...args }) });
          } catch (error) {
            errors.push(String(error));
            return JSON.stringify({ ok: false, error: String(error) });
          }
        },
      },
    },
  };
  return {
    errors,
    async close() {
      delete window.webkit;
      await host.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
