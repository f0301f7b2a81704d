// The start on a shop's data folder in bad states, one phase per start, named by the test in the
// data folder's "start-phase" file: "make" sets a shop up, sells and takes a snapshot; "missing"
// photographs the screen of a missing or empty data file and its new shop's confirmation, then
// restores the newest snapshot; "failure" photographs the failure screen and restores the newest
// sound snapshot. After a restore the page reloads and the sales found are reported.
(() => {
  const { report, sleep, waitFor, find, click, hostInvoke, pauseForPhoto, call, problemsOf } = window.pageDriver;
  const RESTORED_KEY = "dafrel.test.startRestored";

  async function phase() {
    const info = await hostInvoke("app_info", {});
    return ((await hostInvoke("fs_read_text", { path: `${info.data_dir}/start-phase` })) || "").trim();
  }
  async function salesStored() {
    const rows = await hostInvoke("db_all", { sql: "SELECT COUNT(*) AS n FROM invoices", params: [] });
    return (typeof rows === "string" ? JSON.parse(rows) : rows)[0].n;
  }
  const bootState = () => document.querySelector("[data-boot-state]")?.getAttribute("data-boot-state") || "";
  const buttonsIn = (selector) => [...document.querySelectorAll(`${selector} button`)];
  const buttonProblems = (selector) =>
    buttonsIn(selector).flatMap((button) => problemsOf(button.textContent.trim(), button));

  async function makeShop() {
    await waitFor("the bridge", () => window.dafrelDesktop);
    await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "2580" });
    for (let i = 1; i <= 3; i += 1) {
      await call("db", {
        action: "completeSaleFast",
        payload: {
          invoice: { id: `START-${i}`, payment: "cash", merchant_id: "", total: 5, profit: 1, status: "paid" },
          items: [{ name: "شاي", buy: 1, base_price: 5, qty: 1, price: 5 }],
          stock_updates: [],
          client: null,
          loyalty_client_upd: null,
          debt_txn: null,
        },
      });
    }
    await call("backupNow", {});
    report("shop-made", { sales: await salesStored() });
  }

  async function afterRestore(name) {
    localStorage.removeItem(RESTORED_KEY);
    await waitFor("the sign-in screen", () => bootState() === "signed-out");
    report(name, { sales: await salesStored(), state: bootState() });
  }

  async function missing() {
    await waitFor("the missing data screen", () => bootState() === "missing-data");
    await waitFor("the start screen ready", () => find("button", "استعد أحدث نسخة") && !find("button", "استعد أحدث نسخة").disabled);
    await pauseForPhoto("start-missing", {
      photo: "start-missing",
      title: document.querySelector("h1").textContent,
      snapshots: document.querySelectorAll("[data-snapshot]").length,
      problems: buttonProblems(".start-card"),
    });
    await click("new shop", () => find("button", "ابدأ محلًا جديدًا بدلًا من ذلك"));
    await waitFor("the confirmation", () => bootState() === "new-shop-confirm");
    await pauseForPhoto("start-new-shop", {
      photo: "start-new-shop-confirm",
      text: document.querySelector("[data-start-confirm]").textContent,
      problems: buttonProblems("[data-start-confirm]"),
    });
    await click("back", () => find("button", "رجوع"));
    localStorage.setItem(RESTORED_KEY, "missing");
    await click("restore the newest", () => find("button", "استعد أحدث نسخة"));
  }

  async function failure() {
    await waitFor("the failure screen", () => bootState() === "failed");
    await waitFor("the restore choices", () => find("button", "استعد أحدث نسخة سليمة"));
    await sleep(200);
    await pauseForPhoto("start-failure", {
      photo: "start-failure",
      kind: document.querySelector("[data-failure-kind]").getAttribute("data-failure-kind"),
      reason: document.querySelector(".start-reason").textContent,
      problems: buttonProblems(".start-card"),
    });
    localStorage.setItem(RESTORED_KEY, "failure");
    await click("restore the newest sound", () => find("button", "استعد أحدث نسخة سليمة"));
  }

  async function start() {
    try {
      const restored = localStorage.getItem(RESTORED_KEY);
      if (restored) return await afterRestore(`restored-${restored}`);
      const now = await phase();
      if (now === "make") await makeShop();
      else if (now === "missing") await missing();
      else if (now === "failure") await failure();
    } catch (error) {
      report("start-screens-error", { error: String((error && error.stack) || error) });
    }
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
