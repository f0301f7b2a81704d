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

  window.pageDriver = { report, sleep, waitFor, find, field, type, click, frames };
})();
