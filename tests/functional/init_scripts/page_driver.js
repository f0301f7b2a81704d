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
  // Reports once the page is drawn, then waits until the harness has photographed the window
  // and left "shot-<name>.done" in the data folder.
  async function pauseForPhoto(name, value) {
    const info = await hostInvoke("app_info", {});
    await frames();
    await sleep(250);
    report(name, value);
    while (!(await hostInvoke("fs_exists", { path: `${info.data_dir}/shot-${name}.done` }))) await sleep(100);
  }

  window.pageDriver = { report, sleep, waitFor, find, field, type, click, frames, hostInvoke, pauseForPhoto };
})();
