import { report, settle } from "/report.js";
import { shell } from "/host.js";

// What the application scheme answers for known, unknown and outside addresses.
async function answer(path) {
  const response = await fetch(path);
  const body = await response.text();
  return {
    status: response.status,
    type: response.headers.get("content-type"),
    csp: response.headers.get("content-security-policy"),
    is_index: body.includes("<title>probe index</title>"),
  };
}

report("fetch", {
  missing_script: await answer("/assets/no-such-file.js"),
  missing_nested: await answer("/some/deep/route/"),
  root: await answer("/"),
  script: await answer("/report.js"),
  outside: await settle(fetch("https://example.invalid/data.json").then((r) => r.status)),
  secure_context: window.isSecureContext,
  subtle: typeof crypto.subtle?.digest,
});
await shell("window.destroy");
