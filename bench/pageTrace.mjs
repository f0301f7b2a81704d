// The browser's own trace of a page (CDP), for the performance panel or a script: what ran on
// the page's main thread, its layouts, style passes, hit tests and garbage collections.
import { createWriteStream } from "node:fs";

const CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.execute",
  "blink.user_timing",
  "input",
];

/** Starts tracing; answers a function that stops it and writes the trace to a file. */
export async function startTrace(cdp) {
  await cdp.send("Tracing.start", {
    transferMode: "ReturnAsStream",
    traceConfig: { includedCategories: CATEGORIES },
  });
  return async (file) => {
    const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
    await cdp.send("Tracing.end");
    const { stream } = await done;
    const out = createWriteStream(file);
    for (;;) {
      const { data, eof, base64Encoded } = await cdp.send("IO.read", { handle: stream, size: 1 << 20 });
      out.write(base64Encoded ? Buffer.from(data, "base64") : data);
      if (eof) break;
    }
    await cdp.send("IO.close", { handle: stream });
    await new Promise((resolve) => out.end(resolve));
  };
}
