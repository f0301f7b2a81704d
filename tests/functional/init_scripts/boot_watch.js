// Watches the real page's boot from outside: once the root shows where the boot ended, reports
// that state, its text, and what the bridge globals answer, as "[probe] boot <json>".
(() => {
  const report = (name, value) => console.log(`[probe] ${name} ${JSON.stringify(value)}`);
  const settle = async (promise) => {
    try {
      return { ok: true, value: await promise };
    } catch (error) {
      return { ok: false, error: typeof error === "string" ? error : String(error) };
    }
  };
  const ended = new Set(["setup", "signed-out", "failed", "outside", "status-failed"]);

  async function watch() {
    const shown = document.querySelector("[data-boot-state]");
    const state = shown && shown.getAttribute("data-boot-state");
    if (!ended.has(state)) {
      setTimeout(watch, 50);
      return;
    }
    const result = {
      state,
      text: shown.textContent,
      globals: [typeof window.dafrelDesktop, typeof window.dafrelKitchen, typeof window.dafrelLan],
    };
    if (window.dafrelDesktop) {
      result.auth_status = await window.dafrelDesktop.invoke("auth.status");
      result.unknown_op = await window.dafrelDesktop.invoke("no.such.op");
      result.kitchen_open = await settle(window.dafrelKitchen.open(true));
      result.lan_info = await settle(window.dafrelLan.info());
    }
    report("boot", result);
  }
  document.addEventListener("DOMContentLoaded", watch);
})();
