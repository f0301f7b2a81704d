// The sales screen's camera overlay in the real engine with WebKit's stand-in camera: it opens,
// reads video, and closing it stops the camera; then a camera the user refused shows its words.
// Says "[probe] camera-overlay <json>".
(() => {
  const { report, sleep, waitFor, find, field, type, click, setUpShop } = window.pageDriver;
  const streams = [];
  let refuse = false;
  const devices = navigator.mediaDevices;
  const realGetUserMedia = devices.getUserMedia.bind(devices);
  // Watches the streams the screen opens; later answers as a refusing user would.
  devices.getUserMedia = async (constraints) => {
    if (refuse) throw new DOMException("refused", "NotAllowedError");
    const stream = await realGetUserMedia(constraints);
    streams.push(stream);
    return stream;
  };
  const toast = () => (document.querySelector(".toast") || { textContent: "" }).textContent;

  async function drive(seen) {
    await setUpShop("بقالة الكاميرا");

    await click("camera button", () => find("button", "قراءة باركود بالكاميرا"));
    seen.first_status = (await waitFor("overlay", () => document.querySelector(".pos-camera-status"))).textContent;
    await waitFor("reader ready", () => find(".pos-camera-status", "جاهز للقراءة"));
    const video = document.querySelector(".pos-camera video");
    await waitFor("video frames", () => video.videoWidth > 0);
    seen.ready = { width: video.videoWidth, muted: video.muted, inline: video.playsInline };
    await click("close button", () => document.querySelector('.pos-camera [aria-label="إغلاق"]'));
    await waitFor("overlay closed", () => !document.querySelector(".pos-camera"));
    await waitFor("camera released", () =>
      streams.length > 0 && streams.every((stream) => stream.getTracks().every((track) => track.readyState === "ended")),
    );
    seen.closed = true;

    refuse = true;
    await click("camera button", () => find("button", "قراءة باركود بالكاميرا"));
    await waitFor("refusal toast", () => toast() === "اسمح للكاميرا حتى يعمل الباركود");
    seen.refused = { toast: toast(), overlay: document.querySelector(".pos-camera") !== null };
  }

  async function run() {
    const seen = {};
    let error = null;
    try {
      await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
      await drive(seen);
    } catch (caught) {
      error = String(caught && caught.message ? caught.message : caught);
    }
    report("camera-overlay", { error, seen });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => void run());
  else void run();
})();
