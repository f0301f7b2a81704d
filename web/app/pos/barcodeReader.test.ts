import { fileURLToPath } from "node:url";
import { build, type Rollup } from "vite";
import { describe, expect, it, vi } from "vitest";
import { cameraFailureText, startBarcodeReader } from "./barcodeReader";

// A reader that plays a stand-in stream into the video and notes what the video holds when the
// camera is stopped.
const seen = vi.hoisted(() => [] as string[]);
vi.mock("./screenBarcodeReader", () => ({
  screenBarcodeReader: () => ({
    decodeFromConstraints: async (_constraints: unknown, video: HTMLVideoElement) => {
      video.srcObject = { id: "camera" } as MediaStream;
      return {
        stop: () => seen.push(`camera stopped, video ${video.srcObject ? "playing it" : "empty"}`),
      };
    },
  }),
}));

const webDir = fileURLToPath(new URL("../..", import.meta.url));

describe("the camera's barcode decoder", () => {
  it("is built as a chunk of its own that the page loads only when the camera opens", async () => {
    const result = (await build({
      root: webDir,
      configFile: `${webDir}vite.config.ts`,
      logLevel: "silent",
      build: { write: false },
    })) as Rollup.RollupOutput;
    const chunks = result.output.filter(
      (item): item is Rollup.OutputChunk => item.type === "chunk",
    );
    const holdsDecoder = (chunk: Rollup.OutputChunk) =>
      Object.keys(chunk.modules).some((id) => id.includes("@zxing"));
    const decoder = chunks.filter(holdsDecoder);
    expect(decoder).toHaveLength(1);
    expect(decoder[0].isEntry).toBe(false);
    expect(decoder[0].isDynamicEntry).toBe(true);
    // No chunk loads it up front.
    expect(chunks.filter((chunk) => chunk.imports.includes(decoder[0].fileName))).toEqual([]);
  }, 90_000);

  it("takes the stream off the video before it stops the camera", async () => {
    seen.length = 0;
    const video = {
      srcObject: null as MediaStream | null,
      pause: () => seen.push("video paused"),
    } as unknown as HTMLVideoElement;
    const controls = await startBarcodeReader(video, () => undefined);
    expect(video.srcObject).not.toBeNull();
    controls.stop();
    expect(seen).toEqual(["video paused", "camera stopped, video empty"]);
  });

  it.each([
    ["NotAllowedError", "اسمح للكاميرا حتى يعمل الباركود"],
    ["NotFoundError", "تعذر تشغيل الكاميرا"],
  ])("words a start that failed with %s", (name, text) => {
    expect(cameraFailureText(Object.assign(new Error("x"), { name }))).toBe(text);
  });
});
