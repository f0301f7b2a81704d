import { describe, expect, it } from "vitest";
import type { HostEvent } from "./bootHost";
import { DOWNLOAD_FAILED_EVENT, forwardDownloadFailures } from "./downloadFailures";

describe("forwardDownloadFailures", () => {
  it.each([
    [
      "the shell's text",
      "تعذّر حفظ الملف: Permission denied",
      "تعذّر حفظ الملف: Permission denied",
    ],
    ["no text", null, "تعذّر حفظ الملف"],
  ])("hands the screens %s", async (_case, payload, text) => {
    const handlers = new Map<string, (event: HostEvent) => void>();
    const host = {
      listen: async (event: string, handler: (event: HostEvent) => void) => {
        handlers.set(event, handler);
        return () => undefined;
      },
    };
    const target = new EventTarget();
    const heard: unknown[] = [];
    target.addEventListener(DOWNLOAD_FAILED_EVENT, (event) =>
      heard.push((event as CustomEvent).detail),
    );
    await forwardDownloadFailures(host, target);
    handlers.get("download:failed")!({ event: "download:failed", payload, source: "host" });
    expect(heard).toEqual([text]);
  });
});
