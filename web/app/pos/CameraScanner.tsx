// The camera overlay of the sales screen: the video with a scan line and what the reader saw.
import { X } from "lucide-react";
import { useEffect, useRef } from "react";
import { useDialogFocus } from "../ui/dialogFocus";
import { useEscapeLayer } from "../ui/useEscapeLayer";
import { cameraFailureText, startBarcodeReader } from "./barcodeReader";

interface CameraScannerProps {
  status: string;
  onCode: (text: string) => void;
  onReady: () => void;
  onFailure: (text: string) => void;
  onClose: () => void;
}

export function CameraScanner({ status, onCode, onReady, onFailure, onClose }: CameraScannerProps) {
  const video = useRef<HTMLVideoElement>(null);
  const layer = useRef<HTMLDivElement>(null);
  useEscapeLayer(layer, onClose);
  useDialogFocus(layer);
  const latest = useRef({ onCode, onReady, onFailure });
  latest.current = { onCode, onReady, onFailure };

  // The reader starts once the overlay is on screen, and closing stops it and frees the camera.
  useEffect(() => {
    let stopped = false;
    let stop: (() => void) | null = null;
    const fail = (error: unknown) => {
      if (!stopped) latest.current.onFailure(cameraFailureText(error));
    };
    startBarcodeReader(video.current!, (text) => latest.current.onCode(text), fail).then(
      (controls) => {
        if (stopped) controls.stop();
        else {
          stop = () => controls.stop();
          latest.current.onReady();
        }
      },
      fail,
    );
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);

  return (
    <div
      ref={layer}
      className="pos-camera"
      role="dialog"
      aria-modal="true"
      aria-label="قارئ الباركود"
    >
      <div className="pos-camera-head">
        <strong>قارئ الباركود</strong>
        <button type="button" className="icon-button" aria-label="إغلاق" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      <p className="pos-camera-status">{status}</p>
      <div className="pos-camera-frame">
        <video ref={video} playsInline muted />
        <span className="pos-camera-line" />
      </div>
      <p className="pos-camera-note">
        ثبت الباركود داخل الإطار. نفس الكود لا يضاف أكثر من مرة خلال القراءة.
      </p>
    </div>
  );
}
