// The settings page of a restaurant in the real program: first setup on its screen, then the shop
// form saved and read back, a 1000 x 500 logo, the kitchen screen switched on, the shop network
// switched on with its address and QR code, and a waiter code that closes once the test's tablet
// has paired. Each step is a "[probe] settings-… <json>"; after a photo moment the script waits for
// "shot-<name>.done" in the data folder. With the file "lan-only" in the data folder only the shop
// network steps run. Requests to "/api/" are recorded from the start.
(() => {
  const { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, setUpShop } = window.pageDriver;

  const apiRequests = [];
  const watch = (url) => {
    const path = new URL(String(url), location.href).pathname;
    if (path.includes("/api/")) apiRequests.push(path);
  };
  const pageFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    watch(input instanceof Request ? input.url : input);
    return pageFetch(input, init);
  };
  const xhrOpen = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    watch(url);
    return xhrOpen.call(this, method, url, ...rest);
  };

  async function call(op, payload = {}) {
    const result = await window.dafrelDesktop.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  }
  let dataDir = "";
  async function pauseForPhoto(name, value) {
    await frames();
    await sleep(250);
    report(name, value);
    while (!(await hostInvoke("fs_exists", { path: `${dataDir}/shot-${name}.done` }))) await sleep(100);
  }
  const toastIs = (text) => () => document.querySelector(".toast")?.textContent.trim() === text;
  const input = (label) => waitFor(`the field ${label}`, () => field(label));
  const checkbox = (words) => find("label", words)?.querySelector("input");

  function imageSize(url) {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => reject(new Error("the stored logo does not load"));
      image.src = url;
    });
  }

  async function firstSetup() {
    await waitFor("the bridge", () => window.dafrelDesktop);
    watchBridge();
    await waitFor("setup heading", () => find("h1", "أهلًا بك في Dafrel"));
    await setUpShop("مطعم التجربة", { restaurant: true });
    await click("settings tab", () => find(".nav-list button", "الإعدادات"));
    await waitFor("settings page", () => document.querySelector(".settings-page"));
  }

  // Counts the page's calls through the bridge: the data loads, and what is still running.
  let shopReads = 0;
  let running = 0;
  function watchBridge() {
    const bridge = window.dafrelDesktop;
    const invoke = bridge.invoke;
    bridge.invoke = async (op, payload) => {
      if (op === "db" && payload && payload.action === "getShop") shopReads += 1;
      running += 1;
      try {
        return await invoke(op, payload);
      } finally {
        running -= 1;
      }
    };
  }
  // A person starts typing once the page has its data, not while the first load is running.
  async function settled() {
    for (let quiet = 0; quiet < 5; quiet = running === 0 ? quiet + 1 : 0) await sleep(100);
  }

  async function shopForm() {
    await settled();
    type(await input("اسم المطعم"), "مطعم الياسمين");
    type(await input("الهاتف"), "0933111222");
    type(await input("العنوان"), "دمشق، باب توما");
    type(await input("بداية العمل"), "10:00");
    type(await input("نهاية العمل"), "02:00");
    type(await input("أيام العمل"), "كل الأيام");

    const canvas = document.createElement("canvas");
    canvas.width = 1000;
    canvas.height = 500;
    const context = canvas.getContext("2d");
    context.fillStyle = "#1d3557";
    context.fillRect(0, 0, 1000, 500);
    context.fillStyle = "#e63946";
    context.fillRect(250, 125, 500, 250);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    const chooser = document.querySelector('.logo-pick input[type="file"]');
    Object.defineProperty(chooser, "files", { configurable: true, value: [new File([blob], "logo.png", { type: "image/png" })] });
    chooser.dispatchEvent(new Event("change", { bubbles: true }));
    await waitFor("logo preview", () => document.querySelector(".logo-preview img"));

    const readsBefore = shopReads;
    await click("save button", () => find(".shop-form button", "حفظ"));
    await waitFor("saved toast", toastIs("تم حفظ الإعدادات"));
    await waitFor("the reload after the save", () => shopReads > readsBefore);
    await sleep(300);
    const shop = await call("db", { action: "getShop" });
    const { logo_url: logo, ...fields } = shop;
    await pauseForPhoto("settings-form", {
      shop: fields,
      logo_prefix: String(logo).slice(0, 22),
      logo_size: await imageSize(logo),
      day_note: [...document.querySelectorAll(".shop-form .derived-note")].map((note) => note.textContent.trim()),
    });

    await click("kitchen switch", () => checkbox("شغّل شاشة المطبخ"));
    await waitFor("kitchen toast", () => document.querySelector(".toast")?.textContent.includes("شاشة المطبخ"));
    report("settings-kitchen", {
      toast: document.querySelector(".toast").textContent.trim(),
      stored: (await call("db", { action: "getShop" })).kitchen_screen,
    });
  }

  async function shopNetwork() {
    await click("shop network switch", () => checkbox("شغّل الأجهزة على وايفاي المطعم"));
    const qr = await waitFor("QR code", () => document.querySelector(".lan-qr"));
    await click("waiter code button", () => find("button", "ربط جهاز ويتر"));
    const code = await waitFor("code box", () => document.querySelector(".lan-code b")?.textContent.trim());
    document.querySelector(".lan-tables").scrollIntoView();
    await pauseForPhoto("settings-lan", {
      address: document.querySelector(".lan-address > b").textContent.trim(),
      qr_alt: qr.getAttribute("alt"),
      qr_png: qr.getAttribute("src").replace(/^data:image\/png;base64,/, ""),
      code,
    });
    await waitFor("code box closed", () => document.querySelector(".lan-code") === null);
    await waitFor("paired toast", () => document.querySelector(".toast"));
    report("settings-paired", {
      toast: document.querySelector(".toast").textContent.trim(),
      devices: [...document.querySelectorAll(".lan-device b")].map((name) => name.textContent.trim()),
    });
  }

  // The logo's file chooser opens from the page's own button: the test clicks it where the page
  // says it is, picks the file in the dialog, and the page reports the logo it then shows.
  async function logoThroughTheDialog() {
    const button = document.querySelector(".logo-pick");
    button.scrollIntoView({ block: "center" });
    await frames();
    const box = button.getBoundingClientRect();
    const shownFileInputs = [...document.querySelectorAll('input[type="file"]')].filter((input) => input.getClientRects().length > 0).length;
    report("settings-logo-button", { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), shown_file_inputs: shownFileInputs });
    const preview = await waitFor("logo preview", () => document.querySelector(".logo-preview img"));
    await new Promise((resolve) => (preview.complete ? resolve() : (preview.onload = resolve)));
    report("settings-logo-chosen", { size: [preview.naturalWidth, preview.naturalHeight] });
  }

  async function run() {
    dataDir = (await hostInvoke("app_info", {})).data_dir;
    const lanOnly = await hostInvoke("fs_exists", { path: `${dataDir}/lan-only` });
    await firstSetup();
    if (await hostInvoke("fs_exists", { path: `${dataDir}/logo-dialog` })) return logoThroughTheDialog();
    if (!lanOnly) await shopForm();
    await shopNetwork();
    const seen = [...apiRequests];
    // The watcher itself must see a request, or an empty list would prove nothing.
    await window.fetch("/api/watch-check").catch(() => null);
    report("settings-requests", { api: seen, watcher_works: apiRequests.includes("/api/watch-check") });
  }

  const start = () => run().catch((error) => report("settings-error", String(error && error.message ? error.message : error)));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
