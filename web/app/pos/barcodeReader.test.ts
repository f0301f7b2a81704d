import { fileURLToPath } from "node:url";
import { build, type Rollup } from "vite";
import { describe, expect, it, vi } from "vitest";
import {
  CAMERA_GONE,
  CameraGoneError,
  cameraFailureText,
  startBarcodeReader,
} from "./barcodeReader";

// A reader that plays a stand-in stream into the video and notes what the video holds when the
// camera is stopped. `frame` answers a frame's decoding error as the package's scan loop does:
// the callback hears it, and the loop stops the camera itself unless it tries the next frame.
// `unplug` ends the camera's track as the engine does when the device goes.
const reader = vi.hoisted(() => ({
  seen: [] as string[],
  frame: (_error: unknown) => {},
  unplug: () => {},
}));
const seen = reader.seen;
vi.mock("./screenBarcodeReader", () => ({
  screenBarcodeReader: () => ({
    decodeFromConstraints: async (
      _constraints: unknown,
      video: HTMLVideoElement,
      callback: (result: undefined, error: unknown) => void,
    ) => {
      const track = new EventTarget();
      video.srcObject = { id: "camera", getVideoTracks: () => [track] } as unknown as MediaStream;
      reader.unplug = () => track.dispatchEvent(new Event("ended"));
      const stopCamera = () =>
        reader.seen.push(`camera stopped, video ${video.srcObject ? "playing it" : "empty"}`);
      reader.frame = (error) => {
        callback(undefined, error);
        const kind = (error as { getKind: () => string }).getKind();
        if (!["NotFoundException", "ChecksumException", "FormatException"].includes(kind))
          stopCamera();
      };
      return { stop: stopCamera };
    },
  }),
}));

const decodingError = (kind: string) => ({ getKind: () => kind });
const stubVideo = () =>
  ({
    srcObject: null as MediaStream | null,
    pause: () => seen.push("video paused"),
  }) as unknown as HTMLVideoElement;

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
    const video = stubVideo();
    const controls = await startBarcodeReader(
      video,
      () => undefined,
      () => undefined,
    );
    expect(video.srcObject).not.toBeNull();
    controls.stop();
    expect(seen).toEqual(["video paused", "camera stopped, video empty"]);
  });

  it("takes the stream off the video, and says so, when the reader gives up on its own", async () => {
    seen.length = 0;
    const video = stubVideo();
    const gaveUp: unknown[] = [];
    await startBarcodeReader(
      video,
      () => undefined,
      (error) => gaveUp.push(error),
    );
    for (const kind of ["NotFoundException", "ChecksumException", "FormatException"])
      reader.frame(decodingError(kind));
    expect(seen).toEqual([]);
    expect(gaveUp).toEqual([]);
    expect(video.srcObject).not.toBeNull();

    const failure = decodingError("IllegalStateException");
    reader.frame(failure);
    expect(seen).toEqual(["video paused", "camera stopped, video empty"]);
    expect(gaveUp).toEqual([failure]);
  });

  it("takes the stream off the video, stops the reader and says the camera went when it is unplugged", async () => {
    seen.length = 0;
    const video = stubVideo();
    const gaveUp: unknown[] = [];
    const controls = await startBarcodeReader(
      video,
      () => undefined,
      (error) => gaveUp.push(error),
    );
    reader.unplug();
    expect(seen).toEqual(["video paused", "camera stopped, video empty"]);
    expect(gaveUp).toHaveLength(1);
    expect(gaveUp[0]).toBeInstanceOf(CameraGoneError);
    expect(cameraFailureText(gaveUp[0])).toBe(CAMERA_GONE);
    // Closing the overlay afterwards stops nothing twice.
    controls.stop();
    expect(seen).toHaveLength(2);
  });

  it.each([
    ["NotAllowedError", "اسمح للكاميرا حتى يعمل الباركود"],
    ["NotFoundError", "تعذر تشغيل الكاميرا"],
  ])("words a start that failed with %s", (name, text) => {
    expect(cameraFailureText(Object.assign(new Error("x"), { name }))).toBe(text);
  });
});
