// What the scripts that drive the real pages share: reports the test reads from the output, waits
// with a deadline, and typing and clicking as a person would. Loaded before each driving script.
(() => {
  const report = (name, value) => console.log(`[probe] ${name} ${JSON.stringify(value)}`);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function waitFor(what, probe) {
    const deadline = Date.now() + 30000;
    for (;;) {
      const found = probe();
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`timeout: ${what}`);
      await sleep(100);
    }
  }
  const find = (selector, text) =>
    [...document.querySelectorAll(selector)].find((element) => element.textContent.trim().includes(text)) || null;
  const field = (label) => {
    const found = [...document.querySelectorAll("label")].find((element) => element.textContent.trim().startsWith(label));
    return found ? found.querySelector("input") : null;
  };
  // The native setter and a bubbling input event: the screen's own handlers see typing.
  function type(input, text) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }
  const click = async (what, probe) => (await waitFor(what, probe)).click();
  const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

  // One host command, as the page's own bridge sends it; the handler is read at each call.
  async function hostInvoke(cmd, args) {
    const reply = JSON.parse(await window.webkit.messageHandlers.dafrelHost.postMessage({ kind: "invoke", cmd, args }));
    if (!reply.ok) throw new Error(String(reply.error));
    return reply.value;
  }
  // One operation of the page's desktop bridge (as the app calls it); its data, or an error naming
  // the operation and the refusal.
  async function call(op, payload = {}) {
    const result = await window.dafrelDesktop.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  }
  // The loading words on screen: a visible text that starts "جارٍ" (a list or panel still reading;
  // not "جاري", an account's name) and the top bar's chip while the shop's data loads.
  function loadingTexts() {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.data.trim();
      const element = node.parentElement;
      if (!/^جارٍ\s/.test(text) || !element || element.getClientRects().length === 0) continue;
      if (getComputedStyle(element).visibility === "hidden") continue;
      found.push(text);
    }
    if (document.querySelector(".top-actions .muted-chip")) found.push("تحميل");
    return found;
  }
  // Waits up to 30 s for the loading words to go; answers those still on screen then.
  async function untilLoaded() {
    const deadline = Date.now() + 30000;
    while (loadingTexts().length > 0 && Date.now() < deadline) await sleep(100);
    return loadingTexts();
  }

  // Reports once the page is drawn, then waits until the harness has photographed the window
  // and left "shot-<name>.done" in the data folder.
  async function pauseForPhoto(name, value) {
    const info = await hostInvoke("app_info", {});
    await frames();
    await sleep(250);
    report(name, value);
    while (!(await hostInvoke("fs_exists", { path: `${info.data_dir}/shot-${name}.done` }))) await sleep(100);
  }

  // Keys pressed by the harness into the real window, step by step: the page names a step's
  // xdotool commands ("[probe] <prefix><n> {commands}") and the harness ends each step with Pause.
  function keySteps(prefix) {
    let pauses = 0;
    let pressed = [];
    let stepNo = 0;
    window.addEventListener("keydown", (event) => {
      if (event.key === "Pause") pauses += 1;
      else pressed.push({ key: event.key, at: performance.now() });
    }, true);
    async function send(...commands) {
      const before = pauses;
      pressed = [];
      stepNo += 1;
      report(`${prefix}${stepNo}`, { commands });
      await waitFor(`Pause after step ${stepNo}`, () => pauses > before);
    }
    // How long before each of the last step's presses (but the first) the one before it came.
    const gaps = () => pressed.slice(1).map(({ key, at }, index) => ({ key, ms: Math.round(at - pressed[index].at) }));
    // A busy machine spreads a burst's presses or bunches them: `step` sends the keys and answers
    // what they did; it runs again, for up to a minute, until `meant(gaps)` says they arrived as
    // sent. `undo` puts back what the other arrivals did, or answers why such an arrival is a fault.
    async function sendUntil(step, meant, undo) {
      const deadline = performance.now() + 60000;
      const widest = [];
      for (let attempt = 1; ; attempt += 1) {
        const outcome = await step();
        const arrived = gaps();
        if (meant(arrived)) return { ...outcome, attempt };
        const fault = await undo(outcome, arrived);
        if (fault) return { ...outcome, error: `${fault} (gaps ${JSON.stringify(arrived)})` };
        widest.push(Math.max(0, ...arrived.map(({ ms }) => ms)));
        if (performance.now() > deadline) {
          return { error: `the presses never arrived as sent (widest gap of each try: ${widest.join(", ")} ms)` };
        }
      }
    }
    return { send, gaps, sendUntil };
  }

  // A PIN typed on the pad as a person would, then «دخول» once it is enabled.
  async function enterPin(pin) {
    for (const digit of pin) {
      await click(`digit ${digit}`, () =>
        [...document.querySelectorAll(".pin-pad button")].find((button) => button.textContent.trim() === digit),
      );
      await sleep(30);
    }
    await click("sign-in", () => {
      const button = find(".pin-pad button", "دخول");
      return button && !button.disabled ? button : null;
    });
  }

  // The first-run form filled as an owner would, then the sales screen.
  async function setUpShop(name, { restaurant = false, owner = "المالك" } = {}) {
    await click("shop kind button", () => find("button", restaurant ? "مطعم أو كافيه" : "محل أو بقالة"));
    const nameField = restaurant
      ? () => document.querySelector('input[placeholder="مثال: مطعم الياسمين"]')
      : () => field("اسم المحل");
    type(await waitFor("shop name field", nameField), name);
    type(await waitFor("owner name field", () => field("اسمك")), owner);
    type(await waitFor("PIN field", () => field("رمز الدخول")), "2580");
    type(await waitFor("repeated PIN field", () => field("أعد كتابة الرمز")), "2580");
    await sleep(50);
    await click("start button", () => find("button", "ابدأ"));
    await waitFor("sales screen", () => document.querySelector(".pos"));
  }

  // Inside the viewport, and at its centre and near its corners the topmost element is itself.
  function problemsOf(label, element) {
    if (!element) return [`${label}: missing`];
    const box = element.getBoundingClientRect();
    const problems = [];
    if (box.width <= 0 || box.height <= 0) return [`${label}: no size`];
    if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) {
      problems.push(`${label}: outside the viewport ${JSON.stringify([box.left, box.top, box.right, box.bottom].map(Math.round))}`);
    }
    const inset = 3;
    const points = [
      [(box.left + box.right) / 2, (box.top + box.bottom) / 2],
      [box.left + inset, box.top + inset],
      [box.right - inset, box.top + inset],
      [box.left + inset, box.bottom - inset],
      [box.right - inset, box.bottom - inset],
    ];
    for (const [x, y] of points) {
      const top = document.elementFromPoint(x, y);
      if (!top || !(top === element || element.contains(top))) {
        problems.push(`${label}: covered at ${Math.round(x)},${Math.round(y)} by ${top ? top.className || top.tagName : "nothing"}`);
      }
    }
    return problems;
  }

  // The groups of a number written in `element` (in the order they are written), ordered by where
  // the engine drew them from left to right: the same order when the number reads as written.
  function drawnOrder(element, groups) {
    if (!element) return ["missing"];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      let from = 0;
      const found = [];
      for (const group of groups) {
        const at = node.data.indexOf(group, from);
        if (at < 0) break;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + group.length);
        found.push({ group, left: range.getBoundingClientRect().left });
        from = at + group.length;
      }
      if (found.length === groups.length) return found.sort((a, b) => a.left - b.left).map(({ group }) => group);
    }
    return ["missing"];
  }

  // A picture handed over as base64 PNG (a receipt's, a label's), decoded; `ink(x, y)`: whether
  // that pixel is dark.
  async function pixelsOf(pngBase64) {
    const image = new Image();
    image.src = `data:image/png;base64,${pngBase64}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    return { width: image.width, height: image.height, ink: (x, y) => data[(y * image.width + x) * 4] < 128 };
  }

  window.pageDriver = {
    report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto, keySteps, enterPin, setUpShop, problemsOf,
    drawnOrder, pixelsOf, call, untilLoaded,
  };
})();
