import { report, settle } from "/report.js";
import { shell } from "/host.js";

// The application's pages may use the camera (scanning barcodes) without asking the user.
const stream = await settle(navigator.mediaDevices.getUserMedia({ video: true }));
report("camera", {
  ok: stream.ok,
  error: stream.error ?? null,
  video_tracks: stream.ok ? stream.value.getVideoTracks().length : 0,
});
if (stream.ok) for (const track of stream.value.getTracks()) track.stop();
await shell("window.destroy");
