import { report, settle } from "/report.js";

// A button that copies an Arabic order text, as the supplier order panel does; it reports where it
// sits on the screen, so the test can click it as a person would, and what the copy answered.
const text = "مرحبًا مؤسسة النور، طلبية من المحل:\n- رز: 8 كيلو\nشكرًا لك.";
const button = document.createElement("button");
button.textContent = "نسخ النص";
button.style.cssText = "position:fixed;left:40px;top:40px;width:200px;height:80px;font-size:24px";
button.addEventListener("click", async () => {
  report("copied", await settle(navigator.clipboard.writeText(text).then(() => text)));
});
document.body.append(button);
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
report("button", { clipboard: typeof navigator.clipboard?.writeText });
