// Marks the page's top-left corner in red and says "[probe] window <json>" with the page's size,
// so a photograph of the screen shows where the window opened.
(() => {
  window.addEventListener("load", () => {
    const marker = document.createElement("div");
    marker.style.cssText = "position:fixed;left:0;top:0;width:12px;height:12px;background:#f00;z-index:2147483647";
    document.body.appendChild(marker);
    requestAnimationFrame(() =>
      requestAnimationFrame(() =>
        setTimeout(() => console.log(`[probe] window ${JSON.stringify({ width: innerWidth, height: innerHeight })}`), 300),
      ),
    );
  });
})();
