import { report, settle } from "/report.js";
import { invoke, shell } from "/host.js";

// Host commands through the page client: answers, plain-text failures, and many calls at once.
const bridge = window.webkit.messageHandlers.dafrelHost;
const nest = (levels) => {
  let value = null;
  for (let i = 0; i < levels; i++) value = [value];
  return value;
};
const post = async (message) => {
  const answer = await settle(bridge.postMessage(message));
  return answer.ok ? JSON.parse(answer.value) : answer;
};
const results = {
  android_to_background: await settle(invoke("android_to_background")),
  uri_copy_in: await settle(invoke("uri_copy_in", { uri: "content://x", path: "/tmp/x" })),
  missing_key: await settle(invoke("uri_copy_in", { path: "/tmp/x" })),
  unknown_command: await settle(invoke("no_such_command")),
  unknown_shell_command: await settle(shell("window.hack")),
  bad_message: JSON.parse(await bridge.postMessage({ kind: "other", cmd: "app_info" })),
  not_an_object: JSON.parse(await bridge.postMessage("app_info")),
  inner_size: [window.innerWidth, window.innerHeight],
  // The message object and args are two levels; the host takes 64 in all.
  args_at_depth_limit: await post({ kind: "invoke", cmd: "android_to_background", args: { a: nest(62) } }),
  args_beyond_depth_limit: await post({ kind: "invoke", cmd: "android_to_background", args: { a: nest(63) } }),
  // At 100,000 levels this WebKit answers nothing at all (the promise stays pending).
  args_20000_deep: await post({ kind: "invoke", cmd: "android_to_background", args: nest(20000) }),
};
const many = await Promise.all(
  Array.from({ length: 40 }, (_, i) =>
    settle(i % 2 ? invoke("android_to_background") : invoke("uri_copy_out", { path: "/p", uri: "u" })),
  ),
);
results.many = {
  count: many.length,
  answered: many.every((r, i) => (i % 2 ? r.ok && r.value === null : !r.ok && r.error === "أندرويد فقط")),
};
report("bridge", results);
await shell("window.destroy");
