// The camera's barcode reader. The decoder is large and most tills never open the camera, so it
// is loaded on first use as a chunk of its own.
import type { IScannerControls } from "@zxing/browser";

export const SCAN_FORMAT_NAMES = [
  "EAN_13",
  "EAN_8",
  "UPC_A",
  "UPC_E",
  "CODE_128",
  "CODE_39",
  "CODE_93",
  "CODABAR",
  "ITF",
  "QR_CODE",
] as const;

export const VIDEO_CONSTRAINTS: MediaStreamConstraints = {
  audio: false,
  video: {
    facingMode: { ideal: "environment" },
    width: { ideal: 1920 },
    height: { ideal: 1080 },
    frameRate: { ideal: 30, max: 60 },
    // Continuous focus and exposure where the camera has them; ignored elsewhere.
    advanced: [
      { focusMode: "continuous" } as MediaTrackConstraintSet,
      {
        exposureMode: "continuous",
      } as MediaTrackConstraintSet,
    ],
  },
};

/** A reader with the screen's formats and timings. */
export async function createBarcodeReader() {
  const { screenBarcodeReader } = await import("./screenBarcodeReader");
  return screenBarcodeReader(SCAN_FORMAT_NAMES, {
    delayBetweenScanAttempts: 70,
    delayBetweenScanSuccess: 220,
    tryPlayVideoTimeout: 6000,
  });
}

/** The decoder's answers for a frame with no readable code: the reader tries the next frame. */
const NEXT_FRAME_KINDS = new Set(["NotFoundException", "ChecksumException", "FormatException"]);

function triesNextFrame(error: unknown): boolean {
  const kind = (error as { getKind?: () => unknown } | null)?.getKind?.();
  return typeof kind === "string" && NEXT_FRAME_KINDS.has(kind);
}

export const CAMERA_GONE = "انقطعت الكاميرا. وصّلها ثم افتح قارئ الباركود من جديد";

/** The camera's track ended while the reader was reading: unplugged, or taken by the system. */
export class CameraGoneError extends Error {
  constructor() {
    super(CAMERA_GONE);
    this.name = "CameraGoneError";
  }
}

const videoTracks = (video: HTMLVideoElement): MediaStreamTrack[] => {
  const stream = video.srcObject as MediaStream | null;
  return typeof stream?.getVideoTracks === "function" ? stream.getVideoTracks() : [];
};

/**
 * Starts reading the camera into the video element; each decoded text goes to `onText`, and
 * `onGiveUp` hears of an error after which the reader stops on its own, or of a `CameraGoneError`
 * when the camera's track ends. Every stop takes the stream off the video before the camera
 * stops: with compositing off (a till without a graphics driver) each video frame waits for the
 * page's thread to draw it, and a camera stopped (or unplugged) under a playing video left the
 * two waiting on each other, the page frozen for good.
 */
export async function startBarcodeReader(
  video: HTMLVideoElement,
  onText: (text: string) => void,
  onGiveUp: (error: unknown) => void,
): Promise<IScannerControls> {
  const reader = await createBarcodeReader();
  const detachVideo = () => {
    video.pause();
    video.srcObject = null;
  };
  const controls = await reader.decodeFromConstraints(VIDEO_CONSTRAINTS, video, (result, error) => {
    if (error !== undefined && !triesNextFrame(error)) {
      // The reader stops the camera right after this answer.
      detachVideo();
      onGiveUp(error);
      return;
    }
    const text = result?.getText().trim();
    if (text) onText(text);
  });
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    detachVideo();
    controls.stop();
  };
  const tracks = videoTracks(video);
  const ended = () => {
    if (stopped) return;
    stop();
    onGiveUp(new CameraGoneError());
  };
  for (const track of tracks) track.addEventListener("ended", ended, { once: true });
  return { ...controls, stop };
}

export function cameraAvailable(): boolean {
  return (
    typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getUserMedia === "function"
  );
}

/** The words of a failed start: a refused camera says how to allow it. */
export function cameraFailureText(error: unknown): string {
  if (error instanceof CameraGoneError) return CAMERA_GONE;
  const name = error && typeof error === "object" ? (error as { name?: unknown }).name : "";
  return name === "NotAllowedError" || name === "PermissionDeniedError"
    ? "اسمح للكاميرا حتى يعمل الباركود"
    : "تعذر تشغيل الكاميرا";
}
