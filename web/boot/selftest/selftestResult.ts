// Both self tests end the same way: the result file in the data folder, then the main window
// closes. The harness waits for the program to end, so the window closes even when the file
// cannot be written; a missing file reads as a failure there.
import * as pageHost from "../host";
import { joinPath, separatorFor } from "../paths";

/** The host commands a self test needs beside the bridge; the real page by default. */
export interface SelftestHost {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  shell(cmd: string): Promise<unknown>;
}

export const pageSelftestHost: SelftestHost = {
  invoke: (cmd, args) => pageHost.invoke(cmd, args),
  shell: (cmd) => pageHost.shell(cmd),
};

export function selftestResultPath(dataDir: string, fileName: string): string {
  return joinPath(separatorFor(dataDir, false), dataDir, fileName);
}

export async function writeResultAndClose(
  host: SelftestHost,
  dataDir: string,
  fileName: string,
  result: unknown,
): Promise<void> {
  try {
    await host.invoke("fs_write_text", {
      path: selftestResultPath(dataDir, fileName),
      text: JSON.stringify(result),
    });
  } catch (error) {
    console.error("[dafrel] self test could not write its result", fileName, error);
  }
  await host.shell("window.destroy");
}
