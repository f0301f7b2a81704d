import { report, settle } from "/report.js";
import { invoke, shell } from "/host.js";

// Host commands through the page client: answers, plain-text failures, and many calls at once.
const bridge = window.webkit.messageHandlers.dafrelHost;
const results = {
  android_to_background: await settle(invoke("android_to_background")),
  uri_copy_in: await settle(invoke("uri_copy_in", { uri: "content://x", path: "/tmp/x" })),
  missing_key: await settle(invoke("uri_copy_in", { path: "/tmp/x" })),
  unknown_command: await settle(invoke("no_such_command")),
  unknown_shell_command: await settle(shell("window.hack")),
  bad_message: JSON.parse(await bridge.postMessage({ kind: "other", cmd: "app_info" })),
  not_an_object: JSON.parse(await bridge.postMessage("app_info")),
  inner_size: [window.innerWidth, window.innerHeight],
};
const many = await Promise.all(
  Array.from({ length: 40 }, (_, i) =>
    settle(i % 2 ? invoke("android_to_background") : invoke("uri_copy_out", { path: "p", uri: "u" })),
  ),
);
results.many = {
  count: many.length,
  answered: many.every((r, i) => (i % 2 ? r.ok && r.value === null : !r.ok && r.error === "أندرويد فقط")),
};
report("bridge", results);
await shell("window.destroy");
