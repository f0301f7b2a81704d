// Holds the interface self test at two moments, with the setup form filled in and with the sales
// screen right after its sale, until the harness has photographed the window. Each pause says
// "[probe] shot-<name> {}" and waits for the file "shot-<name>.done" in the data folder.
(() => {
  const report = (name, value) => console.log(`[probe] ${name} ${JSON.stringify(value)}`);
  const invoke = async (cmd, args) => {
    const reply = JSON.parse(await window.webkit.messageHandlers.dafrelHost.postMessage({ kind: "invoke", cmd, args }));
    if (!reply.ok) throw reply.error;
    return reply.value;
  };
  async function pause(name) {
    const info = await invoke("app_info", {});
    const done = `${info.data_dir}/shot-${name}.done`;
    // The test may have typed and clicked faster than the view paints: let two frames go by.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    await new Promise((resolve) => setTimeout(resolve, 250));
    report(`shot-${name}`, {});
    while (!(await invoke("fs_exists", { path: done }))) await new Promise((resolve) => setTimeout(resolve, 100));
  }

  let wrapped;
  Object.defineProperty(window, "dafrelDesktop", {
    configurable: true,
    get: () => wrapped,
    set(bridge) {
      wrapped = {
        async invoke(op, payload) {
          if (op === "auth.setup") await pause("setup");
          if (op === "db" && payload && payload.action === "getInvoices") await pause("sale");
          return bridge.invoke(op, payload);
        },
      };
    },
  });
})();
