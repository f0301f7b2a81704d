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

/**
 * Starts reading the camera into the video element; each decoded text goes to `onText`. Stopping
 * takes the stream off the video before the camera stops: with compositing off (a till without a
 * graphics driver) each video frame waits for the page's thread to draw it, and a camera stopped
 * under a playing video left the two waiting on each other, the page frozen for good.
 */
export async function startBarcodeReader(
  video: HTMLVideoElement,
  onText: (text: string) => void,
): Promise<IScannerControls> {
  const reader = await createBarcodeReader();
  const controls = await reader.decodeFromConstraints(VIDEO_CONSTRAINTS, video, (result) => {
    const text = result?.getText().trim();
    if (text) onText(text);
  });
  return {
    ...controls,
    stop: () => {
      video.pause();
      video.srcObject = null;
      controls.stop();
    },
  };
}

export function cameraAvailable(): boolean {
  return (
    typeof navigator !== "undefined" && typeof navigator.mediaDevices?.getUserMedia === "function"
  );
}

/** The words of a failed start: a refused camera says how to allow it. */
export function cameraFailureText(error: unknown): string {
  const name = error && typeof error === "object" ? (error as { name?: unknown }).name : "";
  return name === "NotAllowedError" || name === "PermissionDeniedError"
    ? "اسمح للكاميرا حتى يعمل الباركود"
    : "تعذر تشغيل الكاميرا";
}
