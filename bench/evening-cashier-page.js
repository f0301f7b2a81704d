// The evening's cashier on the main window (tablets.mjs --cashier runs it before the page's own
// scripts): signs in as the cashier through the chooser and the PIN pad, sells takeaway, and once
// the bench writes the rush's plan into the data folder ("cashier-plan": its end, the pause
// between taps, whether to profile), presses 3-line cash sales on the sales screen one after
// another until then. Writes into the data folder "cashier-ready" once signed in, then every 10 s
// the presses since the last write as "cashier-presses-N.json" (each as when it was pressed, epoch
// ms, and pressed → the backend's answer, ms), the last with `done` or why the cashier stopped.
// (The page's console reaches the program's output only when the program ends, so files it is.)
// With the profile on, it also counts the page's host calls through the rush (by command, and by
// the start of the statement for the database's), their summed round trip and answer size, the
// page's events, and the event loop's lag on a 50 ms timer, into "cashier-profile.json".
(() => {
  const settings = { name: "كاشير المساء", pin: "2468" };
  const bridge = window.webkit?.messageHandlers?.dafrelHost;
  if (!bridge) return;
  const post = bridge.postMessage.bind(bridge);
  const host = async (cmd, args) => {
    const reply = JSON.parse(await post({ kind: "invoke", cmd, args }));
    if (!reply.ok) throw new Error(`${cmd}: ${reply.error}`);
    return reply.value;
  };
  let dataDir = "";
  const write = (name, value) => host("fs_write_text", { path: `${dataDir}/${name}`, text: JSON.stringify(value) });
  const WRITE_EVERY_MS = 10_000;
  let presses = [];
  let written = 0;
  let writtenAt = 0;
  /** The presses since the last write, in a file of their own. */
  // A file's number is taken only once it is written: the bench reads the files in order and
  // would wait for a missing one until it gives up.
  async function writePresses(last) {
    writtenAt = Date.now();
    const batch = presses;
    presses = [];
    for (let attempt = 1; ; attempt++) {
      try {
        await write(`cashier-presses-${written}.json`, { presses: batch, ...last });
        written += 1;
        return;
      } catch (error) {
        if (attempt === 5) throw error;
        await sleep(1000);
      }
    }
  }
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

  // The profile: every host call the page's own scripts make goes through this wrapper (the
  // cashier's own file calls above go straight to the bridge and are not counted).
  const profile = { on: false, calls: new Map(), events: new Map(), lags: [] };
  const callKey = (message) => {
    const cmd = message?.cmd ?? message?.kind ?? "?";
    const sql = typeof message?.args?.sql === "string" ? message.args.sql.replace(/\s+/g, " ").trim() : "";
    return sql ? `${cmd} ${sql.slice(0, 70)}` : `${message?.kind}:${cmd}`;
  };
  const counted = async (message) => {
    if (!profile.on) return post(message);
    const start = performance.now();
    let answer = "";
    try {
      answer = await post(message);
      return answer;
    } finally {
      const key = callKey(message);
      const seen = profile.calls.get(key) ?? { n: 0, ms: 0, chars: 0 };
      seen.n += 1;
      seen.ms += performance.now() - start;
      seen.chars += typeof answer === "string" ? answer.length : 0;
      profile.calls.set(key, seen);
    }
  };
  try {
    bridge.postMessage = counted;
  } catch {
    // Checked below: the profile says when the bridge could not be wrapped.
  }
  const wrapped = bridge.postMessage === counted;
  for (const name of ["dafrel:tables-changed", "dafrel:sales-changed", "dafrel:kitchen-ready", "dafrel:link-changed"]) {
    addEventListener(name, () => profile.on && profile.events.set(name, (profile.events.get(name) ?? 0) + 1));
  }
  const LAG_EVERY_MS = 50;
  function watchLag() {
    let due = performance.now() + LAG_EVERY_MS;
    setInterval(() => {
      const now = performance.now();
      if (profile.on) profile.lags.push(Math.max(0, now - due));
      due = now + LAG_EVERY_MS;
    }, LAG_EVERY_MS);
  }
  async function writeProfile(seconds) {
    const calls = [...profile.calls].map(([key, seen]) => ({ key, ...seen }));
    await write("cashier-profile.json", {
      wrapped,
      seconds,
      calls,
      events: Object.fromEntries(profile.events),
      lags: profile.lags,
    });
  }
  const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

  // The sale's answer, seen through the desktop bridge the page installs.
  let saleAnsweredAt = 0;
  let saleFailed = "";
  let installed;
  Object.defineProperty(window, "dafrelDesktop", {
    configurable: true,
    get: () => installed,
    set(desktop) {
      installed = {
        ...desktop,
        invoke: async (op, payload) => {
          const answer = await desktop.invoke(op, payload);
          if (op === "db" && payload?.action === "completeSaleFast") {
            if (answer.ok) saleAnsweredAt = performance.now();
            else saleFailed = `${answer.code} ${answer.message}`;
          }
          return answer;
        },
      };
    },
  });

  async function waitFor(what, probe, timeoutMs = 60_000) {
    const deadline = performance.now() + timeoutMs;
    for (;;) {
      const found = probe();
      if (found) return found;
      if (performance.now() > deadline) throw new Error(`timeout: ${what}`);
      await sleep(5);
    }
  }

  const buttonWithText = (root, text) =>
    [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);

  async function signIn() {
    const cashier = await waitFor("the cashier in the chooser", () =>
      [...document.querySelectorAll(".pin-user")].find((b) => b.textContent.includes(settings.name)),
    );
    cashier.click();
    const pad = await waitFor("PIN pad", () => document.querySelector(".pin-pad"));
    for (const digit of settings.pin) {
      buttonWithText(pad, digit).click();
      await sleep(30);
    }
    const enter = await waitFor("sign-in button", () => {
      const button = [...pad.querySelectorAll("button")].find((b) => b.textContent?.includes("دخول"));
      return button && !button.disabled ? button : null;
    });
    enter.click();
    await waitFor("sales screen with its products", () => document.querySelector(".pos .pos-tile"), 60_000);
    const takeaway = await waitFor("the takeaway order type", () => buttonWithText(document, "سفري"));
    takeaway.click();
    await frame();
  }

  /** The rush's plan ({ until, tapMs, profile }), once the bench has written it. */
  async function rushPlan() {
    const path = `${dataDir}/cashier-plan`;
    for (;;) {
      // Not there yet: the host answers an error.
      const text = await post({ kind: "invoke", cmd: "fs_read_text", args: { path } }).catch(() => "{}");
      const plan = JSON.parse(JSON.parse(text).value ?? "{}");
      if (plan.until > 0) return plan;
      await sleep(500);
    }
  }

  /** Three tiles, the cash button (`tapMs` before each tap), then pressed → the backend's answer. */
  async function press(saleNo, tapMs) {
    const tiles = [...document.querySelectorAll(".pos .pos-tile:not(.out)")];
    for (let i = 0; i < 3; i++) {
      if (tapMs > 0) await sleep(tapMs);
      tiles[(saleNo + i * 5) % tiles.length].click();
    }
    await waitFor("the cart's lines", () => document.querySelector(".pos-ln") && document.querySelector(".pos-pay-cash:not(:disabled)"), 20_000);
    await frame();
    if (tapMs > 0) await sleep(tapMs);
    saleFailed = "";
    const at = Date.now();
    const start = performance.now();
    document.querySelector(".pos-pay-cash").click();
    await waitFor("the sale saved", () => saleAnsweredAt > start || saleFailed, 30_000);
    if (saleFailed) throw new Error(`sale refused: ${saleFailed}`);
    presses.push({ at, ms: saleAnsweredAt - start });
    // The screen empties its cart once the sale is saved.
    await waitFor("the emptied cart", () => !document.querySelector(".pos-ln"), 20_000);
  }

  async function run() {
    dataDir = (await host("app_info", {})).data_dir;
    await signIn();
    await write("cashier-ready", true);
    const { until, tapMs = 0, profile: profiled = false } = await rushPlan();
    const started = performance.now();
    if (profiled) {
      profile.on = true;
      watchLag();
    }
    let saleNo = 0;
    writtenAt = Date.now();
    while (Date.now() < until) {
      await press(saleNo++, tapMs);
      if (Date.now() - writtenAt >= WRITE_EVERY_MS) await writePresses({});
    }
    if (profiled) {
      profile.on = false;
      await writeProfile((performance.now() - started) / 1000);
    }
    await writePresses({ done: true });
  }

  addEventListener("DOMContentLoaded", () => {
    run().catch((error) =>
      writePresses({ done: true, failed: `${error?.message ?? error} (screen: ${document.body.innerText.slice(0, 200)})` }),
    );
  });
})();
