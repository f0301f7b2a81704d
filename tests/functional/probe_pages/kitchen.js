import { report, settle } from "/report.js";
import { emit, emitTo, invoke, listen, shell } from "/host.js";

// The kitchen window's side of the events probe (see events.js): says hello to the main window
// until the main page answers, then checks its own grants and sends them back.
report("kitchen-page", { inner_size: [window.innerWidth, window.innerHeight] });
let hello;
await listen("probe:ping", async ({ payload, source }) => {
  clearInterval(hello);
  const bridge = window.webkit.messageHandlers.dafrelHost;
  const checks = {
    screen: window.__DAFREL_SCREEN__ ?? null,
    inner_size: [window.innerWidth, window.innerHeight],
    ping: { payload, source },
    is_fullscreen: await settle(shell("window.is_fullscreen")),
    destroy: await settle(shell("window.destroy")),
    set_title: await settle(shell("window.set_title", { title: "x" })),
    dialog_open: await settle(shell("dialog.open", { options: {} })),
    emit_host_only: await settle(emit("lan:request", {})),
    db_close: await settle(invoke("db_close")),
    db_close_claiming_main: JSON.parse(
      await bridge.postMessage({
        kind: "invoke",
        cmd: "db_close",
        args: {},
        window: "main",
        label: "main",
      }),
    ),
  };
  await emitTo("main", "probe:kitchen-checks", checks);
});
const sayHello = () => emitTo("main", "probe:hello", { screen: window.__DAFREL_SCREEN__ });
hello = setInterval(sayHello, 100);
sayHello();
